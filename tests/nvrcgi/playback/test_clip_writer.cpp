// The writer's queue when the client reads slowly: the receive thread waits
// for room rather than dropping whole frames, which would break the video
// up to the next key frame while the download reports success.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

#include "clip_files.h"
#include "clip_writer.h"

using namespace testing_nvr;

TEST(ClipWriter, FullQueueWaitsForRoom)
{
    constexpr int FRAMES = 30;
    constexpr int32_t FRAME_SIZE = 1 << 20; // 30 MiB in all, three times the queue
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    FILE *out = fdopen(fds[1], "w");
    kx_avi *avi = kx_avi_open_fp(out);
    ASSERT_EQ(clip_writer_start(avi), 0);

    std::atomic<int> added{0};
    std::thread receiver([&] {
        std::string data(FRAME_SIZE, 'x');
        for (int i = 0; i < FRAMES; ++i) {
            clip_chunk_head head{};
            head.frame.key = 1;
            head.frame.fps = 25;
            head.frame.length = FRAME_SIZE;
            head.length = FRAME_SIZE;
            data[0] = static_cast<char>(i);
            clip_writer_add(head, {reinterpret_cast<const uint8_t *>(data.data()), data.size()});
            added++;
        }
        clip_writer_stop();
        kx_avi_close_fp(avi);
        std::fclose(out);
    });
    // Nothing is read for a second, or until every frame went in: a queue
    // that takes frames without waiting would have taken all by then.
    for (int i = 0; i < 100 && added < FRAMES; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_LT(added, FRAMES);

    std::string file;
    char buf[65536];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;)
        file.append(buf, static_cast<size_t>(n));
    close(fds[0]);
    receiver.join();
    const AviFile written = read_avi(file);
    EXPECT_TRUE(written.ok);
    ASSERT_EQ(written.frames.size(), static_cast<size_t>(FRAMES));
    for (int i = 0; i < FRAMES; ++i)
        EXPECT_EQ(written.frames[i][0], static_cast<char>(i)) << i;
}
