// Disk groups ("/8010"): which group each disk belongs to and which
// channels record onto each group, from the store alone.
#include "status.h"

#include <array>
#include <memory>

#include "json_write.h"
#include "params.h"
#include "paths.h"
#include "records/disk.h"
#include "records/disk_group.h"

void on_disk_groups(const char *)
{
    auto disks = std::make_unique<disk_record[]>(DISK_SLOTS);
    auto groups = std::make_unique<disk_group_record[]>(DISK_GROUPS);
    int disk_count = 0, group_count = 0;
    read_disks(PATH_CONFIG_DB, disks.get(), DISK_SLOTS, &disk_count);
    read_groups(PATH_CONFIG_DB, groups.get(), DISK_GROUPS, &group_count);

    // Records land in their own slot, whatever the order they were read in.
    int32_t disk_group[DISK_SLOTS] = {};
    // Only the first disk_count records are examined, whatever DISK_SLOTS allows.
    for (int i = 0; i < disk_count; ++i) {
        const disk_record &d = disks[i];
        // Disabled disks and port ids outside 0 to DISK_SLOTS-1 leave their slot at 0. Storing
        // group + 1 keeps 0 free to mean "no group", so a disk in group 0 reports 1.
        if (d.port_id >= 0 && d.port_id < DISK_SLOTS && d.enable != 0)
            disk_group[d.port_id] = d.group + 1;
    }
    std::array<std::string_view, DISK_GROUPS> group_channels;
    // Groups without a record report "". If two records share an id, the later one wins.
    group_channels.fill("");
    for (int i = 0; i < group_count; ++i) {
        const disk_group_record &g = groups[i];
        if (g.id >= 0 && g.id < DISK_GROUPS)
            group_channels[g.id] = field_text(g.channel);
    }

    json_object *channel = json_object_new_array();
    // json-c copies the text, so the views into groups need to live only until this loop ends.
    for (std::string_view text : group_channels)
        json_object_array_add(channel, json_object_new_string_len(text.data(), static_cast<int>(text.size())));
    json_object *disk = json_object_new_array();
    // The array always has DISK_SLOTS entries, in port order.
    for (int32_t g : disk_group)
        json_object_array_add(disk, json_object_new_int(g));
    json_ptr answer(json_object_new_object());
    json_object_object_add(answer.get(), "channel", channel);
    json_object_object_add(answer.get(), "disk", disk);
    // Unlike status_max_cameras, this value is passed on unclamped, with 32 when the parameter is
    // absent.
    json_add_int(answer.get(), "max_chan", get_param_int(PATH_CONFIG_DB, "max_cameras", 32));
    json_add_int(answer.get(), "group_enable", get_param_int(PATH_CONFIG_DB, "group_mode", 0));
    print_json(1, answer.get());
}
