// The registry of the real program: every registered path sits in its
// module's place, in table order, module after module, so that the registry
// ends up exactly in its final order as the endpoints arrive.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "modules.h"

namespace {

// One module's name and its paths in the order the registry must end up in.
struct ModulePaths {
    const char *name;
    std::vector<std::string> paths;
};

// Splits on spaces and skips empty pieces, so "/a  /b" gives {"/a", "/b"}. The terminator ends the
// last piece.
std::vector<std::string> split(const char *text)
{
    std::vector<std::string> out;
    std::string cur;
    for (const char *p = text;; p++) {
        if (*p == ' ' || *p == '\0') {
            if (!cur.empty())
                out.push_back(cur);
            cur.clear();
            if (!*p)
                break;
        } else {
            cur += *p;
        }
    }
    return out;
}

// Built once on the first call and shared by each test after that.
const std::vector<ModulePaths> &final_table()
{
    static const std::vector<ModulePaths> t = {
        {"quick setup", split("/3300 /3301 /3302 /3303 /3304")},
        {"alarm inputs and outputs", split("/6020 /6021 /6022 /6060 /6061 /6062 /6063 /6064 /6023 /6032 /6024 /6025 "
                                           "/6026 /6027 /6028 /6029 /6033")},
        {"cameras", split("/2001 /2003 /2004 /2005 /2006 /2007 /2008 /2000 /2009 /2010 /2011 /2012 /2013 /2014 /2015 "
                          "/2018 /2016 /2017 /2019 /2020 /2021 /2022 /2023 /2024 /2025 /2026 /2027 /2028 /2029 /2030 "
                          "/2031 /2032 /2033 /2034 /2035 /2036 /2037 /2038 /2039 /2040 /2041 /2042 /2043 /2044 /2045 "
                          "/2046 /2047 /2050 /2048 /2049 /2051 /2052 /2053 /2054 /2055 /2056")},
        {"network and services", split("/7000 /7001 /7010 /7011 /7020 /7021 /7030 /7031 /7040 /7041 /7043 /7042 "
                                       "/7050 /7093 /7051 /7060 /7061 /7062 /7070 /7032 /7071 /7044 /7080 /7081 "
                                       "/7082 /7083 /7084 /7085 /7086 /7087 /7089 /7090 /7091 /7092 /7094")},
        {"PTZ", split("/5000 /5001 /6050 /6051 /6052 /6053 /6054 /6056 /6055 /6057 /5002 /5003 /5004 /5005 /5006 "
                      "/5007 /5008 /5009 /5010")},
        {"recording", split("/6030 /6031 /6040 /6041 /6042 /6043 /6044 /6045 /6046 /6047")},
        {"status", split("/8000 /8001 /8002 /8003 /8004 /8005 /8006 /8007 /8008 /8009 /8010")},
        {"storage", split("/6100 /6101 /6102 /6103 /6104 /6105 /6106 /6107 /6108 /6109 /6200 /6201 /6202 /6203 "
                          "/6204 /6205 /6206 /6207")},
        {"playback", split("/4000 /4001 /4002 /4003 /4004 /4005 /4006 /4007 /4008 /4009 /4010 /4011 /3000 /3001 "
                           "/3002 /4012 /4013 /4014 /4015 /4016 /4017 /4018 /4019 /4020 /3003 /4022 /4023 /4021 "
                           "/4024 /4027 /4025 /4026")},
        {"accounts and administration",
         split("/1000 /1001 /1002 /1003 /1004 /1005 /1006 /1007 /1008 /1009 /1010 /1011 /1012 /1013 /6070 /6071 "
               "/6072 /6073 /6080 /6081 /1014 /1015 /1016 /1017 /1018 /json /1019 /vb.htm /oem /dw.cgi /ipc /6074 "
               "/1030 /1031 /1021 /1023 /1020 /1022 /6075 /6076 /6077 /1032 /1033 /6082 /6084 /6083 /6085 /6086 "
               "/6087 /6088 /6089 /1034")},
        {"events and analytics",
         split("/6000 /6001 /6002 /6010 /6011 /6012 /6013 /6014 /6015 /6016 /6017 /6018 /6019 /6098 /6999 /6998 "
               "/6997 /6996 /6090 /6091 /6092 /6093 /6112 /6113 /6114 /6115 /6116 /6117 /6118 /6120 /6119 /6122 "
               "/6124 /6126 /6128 /6121 /6125 /6129 /6123 /6127 /6130 /6132 /6133 /6134 /6135 /6136 /6137 /6138 "
               "/6139 /6140 /6141 /6142 /6143 /6144 /6145 /6146 /6147 /6148 /6149 /6150 /6151 /6152 /6153 /6154 "
               "/6157 /6158 /6159 /6160 /6161 /6162 /6163 /6164 /6165 /6166 /6167 /6168 /6170 /6169 /6171 /6172 "
               "/6173 /6174 /6175 /6176 /6177 /6178 /6180 /6179 /6181 /6182 /6183 /6184 /6185 /6186 /6094 /6095")},
    };
    return t;
}

} // namespace

// The recorder's 350 paths, and "/1034", the update's progress.
TEST(Modules, FinalTableHas351Paths)
{
    // The modules' paths must add up to exactly 351.
    size_t total = 0;
    for (auto &m : final_table())
        total += m.paths.size();
    EXPECT_EQ(total, 351u);
}

TEST(Modules, RegisteredPathsFollowTheFinalOrder)
{
    // Fills the registry slots with every module's paths.
    modules_register();
    // Slot order must walk the final table forward: modules in order, and
    // within a module its paths in table order.
    size_t module = 0, pos = 0;
    int used = 0;
    for (int s = 0; s < MAX_WEBREQ_COUNT; s++) {
        const webreq *w = webreq_slot(s);
        if (!w)
            continue;
        // Occupied slots must be contiguous from slot 0. An empty slot followed by a used one
        // fails here.
        ASSERT_EQ(s, used) << "slots fill from the first";
        used++;
        bool found = false;
        // Searches onward from the cursor. If the rest of the current module lacks the path, the
        // search moves to the next module's start and never goes back. For example, if /6101 were
        // registered before /6100, the cursor would already be past /6100. That search would run
        // through every later module and fail.
        while (!found && module < final_table().size()) {
            const auto &paths = final_table()[module].paths;
            while (pos < paths.size() && paths[pos] != w->path)
                pos++;
            if (pos < paths.size()) {
                found = true;
                // Steps past the match so that the same path registered twice cannot match the
                // same entry.
                pos++;
            } else {
                module++;
                pos = 0;
            }
        }
        ASSERT_TRUE(found) << w->path << " is out of order or unknown";
    }
    EXPECT_GT(used, 0);

    // Each module's table names itself and holds only its own paths.
    for (const module_table &m : nvrcgi_modules()) {
        const ModulePaths *final = nullptr;
        for (auto &f : final_table())
            if (m.name == std::string(f.name))
                final = &f;
        ASSERT_NE(final, nullptr) << m.name;
        for (const webreq &w : m.table)
            EXPECT_NE(std::find(final->paths.begin(), final->paths.end(), w.path), final->paths.end()) << w.path;
    }
    // Unregistering must empty every slot.
    modules_unregister();
    for (int s = 0; s < MAX_WEBREQ_COUNT; s++)
        EXPECT_EQ(webreq_slot(s), nullptr);
}

TEST(Modules, EveryRegisteredPathHasAnAccessClass)
{
    // Registers the modules so that every occupied slot can be checked for an access class.
    modules_register();
    for (int s = 0; s < MAX_WEBREQ_COUNT; s++) {
        if (const webreq *w = webreq_slot(s)) {
            EXPECT_NE(w->access, ACCESS_UNSET) << w->path << " has no access class";
        }
    }
    // The login page's paths answer without a session, bound or not yet;
    // a path that nothing binds is for administrators.
    for (const char *path : {"/1000", "/1018", "/json", "/1005"})
        EXPECT_EQ(webreq_access(path), ACCESS_PUBLIC) << path;
    // An unbound path falls back to the administrator class.
    EXPECT_EQ(webreq_access("/9999"), ACCESS_ADMINISTER);
    modules_unregister();
}
