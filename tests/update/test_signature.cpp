// Signed images: a device with an upgrade key takes only images signed
// with it, for installing (-u) and for unpacking the tool (-a, -e); a
// device without one checks the CRCs alone.  Keys are made for the test.
#include "update_fixture.h"

#include "extract.h"
#include "result.h"
#include "signature.h"

#include <memory>
#include <openssl/evp.h>
#include <openssl/pem.h>

namespace uptest {
namespace {

using envtest::root;
using testing_nvr::file_exists;
using testing_nvr::ProcResult;
using testing_nvr::read_file;
using testing_nvr::write_file;

// Deleter that lets unique_ptr release an OpenSSL key with EVP_PKEY_free.
struct pkey_free {
    void operator()(EVP_PKEY *k) const { EVP_PKEY_free(k); }
};
using pkey_ptr = std::unique_ptr<EVP_PKEY, pkey_free>;

// Writes the key's private half to private_path and its public half to
// public_path, both PEM.
void save_key(EVP_PKEY *key, const std::string &private_path, const std::string &public_path)
{
    FILE *f = fopen(private_path.c_str(), "w");
    ASSERT_TRUE(f);
    ASSERT_EQ(PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr), 1);
    fclose(f);
    f = fopen(public_path.c_str(), "w");
    ASSERT_TRUE(f);
    ASSERT_EQ(PEM_write_PUBKEY(f, key), 1);
    fclose(f);
}

// Each test starts with no device key and no unpacked tool. The EC and RSA keys are generated once
// for the whole suite and shared by its tests.
class Signature : public envtest::EnvTest {
protected:
    static void SetUpTestSuite()
    {
        ec_key.reset(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"));
        rsa_key.reset(EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", static_cast<size_t>(2048)));
    }
    void SetUp() override
    {
        EnvTest::SetUp();
        // A key generation failure in SetUpTestSuite surfaces here as a failed test, not as a null
        // key used later.
        ASSERT_TRUE(ec_key && rsa_key);
        std::remove(root().at(PATH_UPGRADE_KEY).c_str());
        std::remove(root().at(PATH_EXTRACTED_TOOL).c_str());
    }
    // The image signed with key (which the device then holds), or unsigned.
    static std::string signed_image(EVP_PKEY *key)
    {
        std::string image = image_build(typical_parts());
        std::string private_path = root().at("/tmp/private.pem");
        // Saving the public half to the device key path makes the device demand this key from then
        // on.
        save_key(key, private_path, root().at(PATH_UPGRADE_KEY));
        // The signer's stderr is captured and dropped to keep the test output quiet.
        testing::internal::CaptureStderr();
        EXPECT_EQ(sign_image(image, private_path.c_str()), 0);
        testing::internal::GetCapturedStderr();
        return image;
    }
    static pkey_ptr ec_key, rsa_key;
};
pkey_ptr Signature::ec_key, Signature::rsa_key;

// Returns a copy of the image with the low bit of one byte inverted, for the tampering cases.
std::string flipped(std::string image, size_t at)
{
    image[at] ^= 0x01;
    return image;
}

TEST_F(Signature, OnlyImagesSignedWithTheDeviceKeyAreUnpacked)
{
    std::string good = signed_image(ec_key.get());
    const image_header &h = *reinterpret_cast<const image_header *>(good.data());
    // The signature length is read from the signed header. The cases treat the signature bytes as
    // starting 8 bytes after IMAGE_SIGNATURE_OFFSET, with the length field at offset 4, so sig_end
    // is the first byte past the signature.
    size_t sig_end = IMAGE_SIGNATURE_OFFSET + 8 + h.signature.length;
    struct Case {
        const char *what;
        std::string image;
        const char *key; // the device's key file: "ec", "rsa", "garbage" or "" for none
        bool accepted;
    } cases[] = {
        {"no key, unsigned", image_build(typical_parts()), "", true},
        {"no key, signed", good, "", true},
        {"key, unsigned", image_build(typical_parts()), "ec", false},
        {"key, signed", good, "ec", true},
        {"key, an entry's version changed", flipped(good, offsetof(image_part, version) + sizeof(image_part)), "ec",
         false},
        {"key, a data byte changed", flipped(good, good.size() - 1), "ec", false},
        {"key, a header byte nothing reads changed", flipped(good, 700), "ec", false},
        {"key, the signature changed", flipped(good, IMAGE_SIGNATURE_OFFSET + 8 + 5), "ec", false},
        {"key, a byte after the signature changed", flipped(good, sig_end + 3), "ec", false},
        {"key, the length changed", flipped(good, IMAGE_SIGNATURE_OFFSET + 4), "ec", false},
        {"key, a byte appended", good + "x", "ec", false},
        {"another key", good, "rsa", false},
        {"a key file that is no key", good, "garbage", false},
    };
    // ec_public is still at the device key path from the signing at the start. Signing a throwaway
    // image with the RSA key then leaves the RSA public key there to copy.
    std::string ec_public = read_file(root().at(PATH_UPGRADE_KEY));
    std::string rsa_public;
    {
        signed_image(rsa_key.get());
        rsa_public = read_file(root().at(PATH_UPGRADE_KEY));
    }
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::remove(root().at(PATH_UPGRADE_KEY).c_str());
        // For an empty key name the garbage text is picked but never written, since the write
        // below runs only for a non-empty name.
        std::string key = c.key == std::string("ec")    ? ec_public
                          : c.key == std::string("rsa") ? rsa_public
                                                        : "-----BEGIN PUBLIC KEY-----\nnot a key\n";
        if (*c.key) {
            ASSERT_TRUE(write_file(root().at(PATH_UPGRADE_KEY), key));
        }
        std::remove(root().at(PATH_EXTRACTED_TOOL).c_str());
        std::string path = put_image(root().at(PATH_DEFAULT_IMAGE), c.image);
        // -e and -a must give the same verdict. Each run gets a fresh environment, and the tool
        // file is removed between runs so the existence check belongs to this command.
        for (const char *command : {"-e", "-a"}) {
            install_env(version(PLATFORM, 1, 2, 3), version(0, 8, 0, 1));
            ProcResult r = update({command, path});
            // A refusal is exit status 253, which is -3 as an exit byte.
            EXPECT_EQ(r.status, c.accepted ? 0 : 256 - 3) << command << "\n" << r.out << r.err;
            EXPECT_EQ(file_exists(root().at(PATH_EXTRACTED_TOOL)), c.accepted) << command;
            std::remove(root().at(PATH_EXTRACTED_TOOL).c_str());
        }
    }
}

TEST_F(Signature, AnUnsignedImageIsRefusedBeforeAnyFlashIsTouched)
{
    // good is signed with the RSA key, so the device now holds the RSA public key, and the
    // unsigned image below is checked against it.
    std::string good = signed_image(rsa_key.get());
    std::string path = root().at(PATH_DEFAULT_IMAGE);

    lay_out_device();
    // The environment partition is snapshotted after install_env has filled it, since old_contents
    // has no bytes for mtd 1.
    std::string env_before = partition_bytes(1);
    put_image(path, image_build(typical_parts()));
    ProcResult refused = update({"-u", path});
    // -2 shows as exit status 254, and the result log receives both records for it.
    EXPECT_EQ(refused.status, 256 - 2) << refused.out << refused.err;
    EXPECT_EQ(read_file(root().at(PATH_UPDATE_LOG)), log_of(-2, "verify update firmware faild!"));
    for (unsigned mtd : {0u, 2u, 3u, 4u, 5u, 6u, 7u})
        EXPECT_TRUE(partition_bytes(mtd) == old_contents(mtd)) << "mtd" << mtd;
    EXPECT_TRUE(partition_bytes(1) == env_before);

    put_image(path, good);
    ProcResult accepted = update({"-u", path});
    EXPECT_EQ(accepted.status, 0) << accepted.out << accepted.err;
    // The device booted from ker1, so the accepted update leaves bootcmd on the other kernel bank.
    EXPECT_EQ(env_value("bootcmd"), "nand read 0x1000000 ker2; bootm");
}

} // namespace
} // namespace uptest
