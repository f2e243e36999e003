// Recorder mode: the log.  The recorder keeps the entries nvrcgi sends
// (3485 and the browser's own, 3488) in a ring of the latest 10000, stamped
// with the time they arrived, and searches and exports them.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "plan.h"

// 3485: the entry is kept; no reply.
void answer_log_record(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies);
// 3488: the entry is kept (with its own time when it has one); reply 8488 "OK".
void answer_log_entry(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies);
// 3495: reply 8495, the asked page (from 1) of the matching entries, newest
// first, 100 a page.  Entries match by time (both ends included), main type
// (1: any) and sub type (10 among the sub types, or none: any).
void answer_log_search(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies);
// 3494: every matching entry, newest first, into a new file in "/tmp/log"
// (the count, then each record with its detail as a text: camera and
// format details are spelled out, other fields shown as their text);
// reply 8494 names the file.
void answer_log_export(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies);

// Every message id this area answers, with its answer.
extern const std::span<const recorder_answer> log_recorder_answers;
