// Maintenance uploads through a real web server: the configuration backup
// (export, download with curl, change, restore by upload, as the
// maintenance page does) and an OEM package.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "cgi_runner.h"
#include "coresim_runner.h"
#include "lighttpd_runner.h"
#include "paths.h"

using namespace testing_nvr;

// A root served by lighttpd, with the simulated recorder behind it.
class EndToEnd : public ::testing::Test {
protected:
    TempRoot root;
    CoreSim sim{root, "{}"};
    LighttpdRunner web{root};

    void SetUp() override
    {
        ASSERT_TRUE(sim.ready());
        ASSERT_TRUE(web.ok());
    }
};

TEST_F(EndToEnd, ExportDownloadRestore)
{
    auto host_name = [&] { return web.ok_body({web.url("/6080")}); };
    web.post_json("/1012", R"({"hostName":"before","deviceId":3})");
    EXPECT_NE(host_name().find(R"("hostname":"before")"), std::string::npos);

    EXPECT_EQ(web.ok_body({web.url("/1007")}).rfind("OK filename=backup_", 0), 0u);
    const std::string saved = root.at("/saved.bin");
    HttpResponse download = parse_http(web.curl({web.url("/1013")}).out);
    EXPECT_EQ(download.status, 200);
    ASSERT_EQ(download.body.rfind("NVRCONF\n", 0), 0u) << "the download is not the backup";
    write_file(saved, download.body);

    web.post_json("/1012", R"({"hostName":"after","deviceId":4})");
    EXPECT_EQ(web.ok_body({"-F", "file=@" + saved + ";filename=saved.bin", web.url("/1008")}), "OK");
    EXPECT_NE(host_name().find(R"("hostname":"before")"), std::string::npos) << host_name();
}

// The package lands in the OEM folder on flash beside the marker that the
// recorder installs it from, and leaves nothing in "/tmp".
TEST_F(EndToEnd, OemPackageInstall)
{
    const std::string package = root.at("/oem_pack.tar");
    write_file(package, "an OEM package");
    EXPECT_EQ(web.ok_body({"-F", "file=@" + package + ";filename=oem_pack.tar", web.url("/oem")}), "OK");
    EXPECT_TRUE(std::filesystem::exists(root.at(PATH_OEM_UPLOAD_MARKER)));
    int installed = 0;
    for (const auto &e : std::filesystem::directory_iterator(root.at(PATH_OEM_DIR)))
        installed += e.path().string() != root.at(PATH_OEM_UPLOAD_MARKER) && read_file(e.path()) == "an OEM package";
    EXPECT_EQ(installed, 1) << "the package is not in the OEM folder";
    for (const auto &e : std::filesystem::recursive_directory_iterator(root.at(PATH_TMP_DIR)))
        EXPECT_FALSE(e.is_regular_file() && read_file(e.path()) == "an OEM package") << e.path() << " holds the upload";
}
