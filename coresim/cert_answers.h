// Recorder mode: the HTTPS certificate, made and checked with OpenSSL as
// the daemon does (docs/certificates.md).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "plan.h"

// 3316: a fresh RSA key with a self-signed certificate (install type 0:
// from the start time, or now, to the end time, or for the validity in
// days) written to "ssl_cert.pem" and "ssl_key.pem", or with a request
// (other types) written to "tmp/ssl_cert.csr" and "tmp/ssl_key.pem", keys
// 0600; the subject fields added one by one as data, so no character of
// theirs can start another field.  The subject is stored as the
// certificate parameters of kind 0 or 2.  Reply 8316: 0, or -1 when
// OpenSSL refused a field (a country that is not two letters).
void answer_cert_create(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies);
// 3318: reply 8318 with 1 when "ssl_cert.pem" and "ssl_key.pem" pair, and
// then the certificate's subject and dates stored as kind 0; else 0.
void answer_cert_install(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies);

extern const std::span<const recorder_answer> cert_recorder_answers;
