// A process that links libbootenv ahead of zlib: every crc32 caller,
// zlib's own gzip code included, reaches the library's crc32, and must still
// get zlib's results.
#include "bootenv.h"
#include "harness.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <string>
#include <zlib.h>

namespace {

// The numbers vary from frame to frame (i = 1 gives 919, i = 2 gives 15838 % 1000 = 838), so the
// long input is not one short repeated pattern.
const std::string TEXT = [] {
    std::string t;
    for (int i = 0; i < 2000; i++)
        t += "frame " + std::to_string(i * 7919 % 1000) + "; ";
    return t;
}();

const Bytef *bytes(const std::string &s)
{
    return reinterpret_cast<const Bytef *>(s.data());
}

TEST(CrcInterposition, TheLibraryCrc32IsTheOneThatBinds)
{
    // RTLD_DEFAULT finds the crc32 that the global lookup order binds to, and dladdr names the
    // object that contains it.
    void *bound = dlsym(RTLD_DEFAULT, "crc32");
    Dl_info info{};
    ASSERT_TRUE(bound && dladdr(bound, &info));
    EXPECT_NE(std::string(info.dli_fname).find("libbootenv.so"), std::string::npos) << info.dli_fname;
    EXPECT_EQ(crc32(0, reinterpret_cast<const unsigned char *>("123456789"), 9), 0xCBF43926ul);
    // crc32_z is a separate zlib entry point, so the same long input is checked against it.
    EXPECT_EQ(crc32(0, bytes(TEXT), static_cast<uInt>(TEXT.size())), crc32_z(0, bytes(TEXT), TEXT.size()));
}

// Deflates in gzip format (zlib computes the trailer's CRC), then inflates
// and checks it.
std::string gzip_round_trip(bool corrupt_crc, int &inflate_result)
{
    z_stream d{};
    // Window bits of 15 + 16 ask zlib for a gzip wrapper, whose trailer carries a CRC-32 of the
    // uncompressed input.
    EXPECT_EQ(deflateInit2(&d, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // deflateBound plus some slack gives enough output space for a single Z_FINISH call to finish
    // the stream.
    std::string packed(deflateBound(&d, TEXT.size()) + 64, '\0');
    d.next_in = const_cast<Bytef *>(bytes(TEXT));
    d.avail_in = static_cast<uInt>(TEXT.size());
    d.next_out = reinterpret_cast<Bytef *>(packed.data());
    d.avail_out = static_cast<uInt>(packed.size());
    EXPECT_EQ(deflate(&d, Z_FINISH), Z_STREAM_END);
    packed.resize(d.total_out);
    deflateEnd(&d);
    // The gzip trailer is eight bytes, the CRC-32 little-endian and then the length, so size - 8
    // is the CRC's lowest byte.
    if (corrupt_crc)
        packed[packed.size() - 8] ^= 1;

    z_stream i{};
    EXPECT_EQ(inflateInit2(&i, 15 + 16), Z_OK);
    std::string out(TEXT.size() + 16, '\0');
    i.next_in = reinterpret_cast<Bytef *>(packed.data());
    i.avail_in = static_cast<uInt>(packed.size());
    i.next_out = reinterpret_cast<Bytef *>(out.data());
    i.avail_out = static_cast<uInt>(out.size());
    // inflate returns Z_STREAM_END only when the trailer's CRC and length match; a CRC mismatch
    // gives Z_DATA_ERROR instead.
    inflate_result = inflate(&i, Z_FINISH);
    out.resize(i.total_out);
    inflateEnd(&i);
    return out;
}

TEST(CrcInterposition, ZlibGzipStreamsStillCheck)
{
    int result = 0;
    EXPECT_EQ(gzip_round_trip(false, result), TEXT);
    EXPECT_EQ(result, Z_STREAM_END);
    gzip_round_trip(true, result);
    EXPECT_EQ(result, Z_DATA_ERROR) << "a wrong trailer CRC is still caught";
}

TEST(CrcInterposition, ZlibGzipFilesAndCompress)
{
    testing_nvr::TempRoot dir;
    std::string path = dir.path() + "/t.gz";
    gzFile w = gzopen(path.c_str(), "wb");
    ASSERT_TRUE(w);
    EXPECT_EQ(gzwrite(w, TEXT.data(), static_cast<unsigned>(TEXT.size())), static_cast<int>(TEXT.size()));
    EXPECT_EQ(gzclose(w), Z_OK);
    gzFile r = gzopen(path.c_str(), "rb");
    ASSERT_TRUE(r);
    std::string back(TEXT.size() + 16, '\0');
    // Reading up to the trailer checks its CRC; a mismatch answers -1.
    int n = gzread(r, back.data(), static_cast<unsigned>(back.size()));
    gzclose(r);
    ASSERT_EQ(n, static_cast<int>(TEXT.size()));
    EXPECT_EQ(back.substr(0, TEXT.size()), TEXT);

    uLongf packed_len = compressBound(TEXT.size());
    std::string packed(packed_len, '\0');
    // compress and uncompress use the zlib wrapper, whose check value is Adler-32 rather than
    // CRC-32.
    ASSERT_EQ(compress(reinterpret_cast<Bytef *>(packed.data()), &packed_len, bytes(TEXT), TEXT.size()), Z_OK);
    uLongf out_len = TEXT.size();
    std::string out(out_len, '\0');
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef *>(out.data()), &out_len, bytes(packed), packed_len), Z_OK);
    EXPECT_EQ(out, TEXT);
}

} // namespace
