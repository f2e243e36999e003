// Configuration backup through a real web server: export, download with
// curl, change, restore by upload, as the maintenance page does.
#include <string>

#include <gtest/gtest.h>

#include "cgi_runner.h"
#include "coresim_runner.h"
#include "lighttpd_runner.h"

using namespace testing_nvr;

TEST(EndToEnd, ExportDownloadRestore)
{
    TempRoot root;
    CoreSim sim(root, "{}");
    ASSERT_TRUE(sim.ready());
    LighttpdRunner web(root);
    ASSERT_TRUE(web.ok());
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
