/*
 * Answers the simulated recorder's administration messages: a reboot, the device description and
 * the database state, all listed in admin_recorder_answers. The readiness marker file is the state
 * they share. A reboot removes it, and a detached thread creates it again after RESTART_SECONDS,
 * so anything that watches for the file sees the recorder go down and come back.
 */
#include "admin_answers.h"

#include <chrono>
#include <cstdio>
#include <thread>
#include <unistd.h>

#include "params.h"
#include "paths.h"
#include "records/network.h"
#include "restart_answers.h"
#include "text.h"
#include "wire/admin.h"

void admin_ready_marker(bool up)
{
    const std::string marker = device_path(PATH_DAEMON_READY);
    if (!up) {
        unlink(marker.c_str());
        return;
    }
    // Parent folders are made first so that fopen can create the marker; the file stays empty
    // because only its existence matters.
    make_parent_folders(marker);
    if (FILE *f = std::fopen(marker.c_str(), "w"))
        std::fclose(f);
}

void answer_reboot(uint32_t, std::span<const uint8_t>, std::vector<sim_reply> *)
{
    admin_ready_marker(false);
    print_boot_banks();
    // The thread is detached so that the answer returns at once with no reply; it outlives this
    // call and brings the marker back later.
    std::thread([] {
        std::this_thread::sleep_for(std::chrono::seconds(RESTART_SECONDS));
        admin_ready_marker(true);
    }).detach();
}

void answer_device_info(uint32_t id, std::span<const uint8_t>, std::vector<sim_reply> *replies)
{
    // Each count is read from the configuration store, with the given fallback.
    auto param = [](const char *key, int fallback) { return get_param_int(PATH_CONFIG_DB, key, fallback); };
    device_info_record info{};
    info.deviceId = param("deviceid", 255);
    info.maxCameras = param("max_cameras", 32);
    info.maxSensor = param("alarm_in", 16);
    info.maxAlarm = param("alarm_out", 4);
    info.maxAudioOut = 1;
    info.displayNum = 2;
    info.masRs485 = 1;
    info.maxNetworkLan = 2;
    info.oemversion = param("oem_type", 0);
    info.kxddns = 1;
    copy_text(info.sn, "SIM2026000001");
    copy_text(info.prefix, "SIM");
    get_param_value(PATH_CONFIG_DB, "model", info.deviceName, sizeof info.deviceName, "");
    // An empty model falls back to a fixed simulated name.
    if (!info.deviceName[0])
        copy_text(info.deviceName, "NVR-SIM-32");
    get_param_value(PATH_CONFIG_DB, "software_version", info.software, sizeof info.software, "");
    get_param_value(PATH_CONFIG_DB, "hardware_version", info.hwver, sizeof info.hwver, "");
    mac_conf_record mac;
    read_mac_conf(PATH_CONFIG_DB, &mac);
    // With no first MAC address configured, a fixed address is reported instead.
    copy_text(info.macAddress, mac.mac0[0] ? mac.mac0 : "02:00:00:00:00:01");
    replies->push_back(record_reply(id, info));
}

void answer_db_state(uint32_t id, std::span<const uint8_t>, std::vector<sim_reply> *replies)
{
    replies->push_back(record_reply(id, int32_t{0}));
}

namespace {

constexpr recorder_answer ANSWERS[] = {
    {MSG_REBOOT, answer_reboot},
    {MSG_DEVICE_INFO, answer_device_info},
    {MSG_DB_STATE, answer_db_state},
};

} // namespace

const std::span<const recorder_answer> admin_recorder_answers = ANSWERS;
