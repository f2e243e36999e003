// One channel's settings, for the edit page.
#include "camera_body.h"
#include "json_write.h"
#include "cameras.h"
#include "paths.h"
#include "records/camera.h"
#include "records/ipc_model.h"
#include "records/osd.h"

// Prints one channel's stored settings as a single JSON object, combining its on-screen name, its
// camera record and the model record named by that camera.
void on_camera_read(const char *arg)
{
    int32_t channel;
    // A nonzero result means the argument was rejected; the request ends here with no further
    // output from this function.
    if (parse_channel_arg(arg, &channel))
        return;
    osd_record osd;
    camera_record cam;
    ipc_model_record model;
    read_osd(PATH_CONFIG_DB, channel, &osd);
    read_camera(PATH_CONFIG_DB, channel, &cam);
    // The model record is found by cam.camProtocol, so "model" below prints that id while
    // "protocol" comes from the model record.
    read_ipc_model(PATH_CONFIG_DB, cam.camProtocol, &model);

    json_ptr answer(json_object_new_object());
    json_object *o = answer.get();
    // The channel is printed as given, counted from 0.
    json_add_int(o, "id", channel);
    json_add_text(o, "name", osd.camName);
    json_add_text(o, "ipAddr", cam.ipAddr);
    json_add_int(o, "managePort", cam.managePort);
    json_add_int(o, "protocol", model.protocol);
    json_add_int(o, "model", cam.camProtocol);
    json_add_text(o, "userName", cam.userName);
    // The stored camera password never leaves the recorder.
    json_object_object_add(o, "password", json_object_new_string(""));
    json_add_int(o, "transmitProtocol", cam.transmitProtocol);
    json_add_int(o, "mainRtspPort", cam.mainRtspPort);
    json_add_text(o, "mainSourcePath", cam.mainSourcePath);
    json_add_int(o, "subRtspEnable", cam.subRtspEnable);
    json_add_int(o, "subRtspPort", cam.subRtspPort);
    json_add_text(o, "subSourcePath", cam.subSourcePath);
    json_add_int(o, "syncTime", cam.syncTime);
    json_add_text(o, "mainRtspUrl", cam.mainRtspUrl);
    json_add_text(o, "subRtspUrl", cam.subRtspUrl);
    json_add_int(o, "physicalport", cam.physicalport);
    json_add_int(o, "poechannel", cam.poechannel);
    json_add_text(o, "mac_addr", cam.mac_addr);
    print_json(1, o);
}
