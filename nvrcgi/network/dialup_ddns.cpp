// The PPPoE dial-up account and the dynamic DNS registration.  Answers
// never carry the stored secrets; a change without them keeps them.
#include "network.h"

#include "json_write.h"
#include "netif.h"
#include "output.h"
#include "paths.h"
#include "records/ddns.h"
#include "records/pppoe.h"
#include "service_body.h"
#include "wire/network.h"

void on_pppoe_show(const char *)
{
    pppoe_record rec;
    read_pppoe(PATH_CONFIG_DB, &rec);
    char address[16] = "0.0.0.0";
    net_get_ifaddr("ppp0", address);
    json_ptr answer(json_object_new_object());
    json_object *a = answer.get();
    json_add_int(a, "enable", rec.enable);
    json_add_int(a, "autoConnect", rec.autoConnect);
    json_add_text(a, "userName", rec.userName);
    json_add_text(a, "password", "");
    json_add_text(a, "pppoeipaddr", address);
    print_json(1, a);
}

void on_pppoe_change(const char *arg)
{
    json_ptr body(json_parse_or_null(arg));
    bool well_formed = false;
    store_change(PATH_CONFIG_DB, [&] {
        // Starts from the stored record, so any field this handler does not assign keeps its
        // stored value.
        pppoe_record rec;
        read_pppoe(PATH_CONFIG_DB, &rec);
        // take_required checks enable against 0..1; when that fails, the lambda returns -1 before
        // anything is written.
        const required_int rules[] = {{"enable", 0, 1, &rec.enable}};
        if (!take_required(body.get(), rules))
            return -1;
        // Set only after the check passes, so a body that fails it gets no answer and sends no
        // notice.
        well_formed = true;
        rec.autoConnect = json_int_or_zero(body.get(), "autoConnect");
        take_text(body.get(), "userName", rec.userName);
        take_secret(body.get(), "password", rec.password);
        return write_pppoe(PATH_CONFIG_DB, &rec);
    });
    if (!well_formed)
        return;
    // The notice is sent only after store_change has returned, so it always follows the write.
    notify_section("pppoe", PARAM_PPPOE);
    cgi_output(0, "OK");
}

void on_ddns_show(const char *)
{
    ddns_record rec;
    read_ddns(PATH_CONFIG_DB, &rec);
    json_ptr answer(json_object_new_object());
    json_object *a = answer.get();
    json_add_int(a, "enable", rec.enable);
    json_add_text(a, "domain", rec.domain);
    json_add_text(a, "userName", rec.userName);
    json_add_text(a, "password", "");
    json_add_text(a, "hostName", rec.hostName);
    json_add_text(a, "ddnsurl", rec.ddnsurl);
    json_add_text(a, "freeDNSHash", "");
    json_add_int(a, "updateFreq", rec.updateFreq);
    json_add_int(a, "http_port", rec.httpPort);
    json_add_int(a, "rtsp_port", rec.rtspPort);
    print_json(1, a);
}

void on_ddns_change(const char *arg)
{
    json_ptr body(json_parse_or_null(arg));
    json_object *b = body.get();
    bool well_formed = false;
    store_change(PATH_CONFIG_DB, [&] {
        ddns_record rec;
        read_ddns(PATH_CONFIG_DB, &rec);
        // enable must lie in 0..1 and updateFreq in 0..INT32_MAX, so a negative interval is
        // refused; one value out of range ends the whole change before the record is written.
        const required_int rules[] = {
            {"enable", 0, 1, &rec.enable},
            {"updateFreq", 0, INT32_MAX, &rec.updateFreq},
        };
        if (!take_required(b, rules))
            return -1;
        well_formed = true;
        take_text(b, "domain", rec.domain);
        take_text(b, "userName", rec.userName);
        // The password and freeDNSHash go through take_secret, and they are the same two members
        // that on_ddns_show answers as empty texts.
        take_secret(b, "password", rec.password);
        take_text(b, "hostName", rec.hostName);
        take_secret(b, "freeDNSHash", rec.freeDNSHash);
        // The ports are read under the keys "http" and "rtsp", while on_ddns_show answers them as
        // "http_port" and "rtsp_port".
        rec.httpPort = json_int_or_zero(b, "http");
        rec.rtspPort = json_int_or_zero(b, "rtsp");
        take_text(b, "ddnsurl", rec.ddnsurl);
        return write_ddns(PATH_CONFIG_DB, &rec);
    });
    if (!well_formed)
        return;
    notify_section("ddns", PARAM_DDNS);
    cgi_output(0, "OK");
}
