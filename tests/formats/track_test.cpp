// Camera tracks, VCR tracks and metatracks.
#include "formats/bytes.h"
#include "formats/track.h"

#include <gtest/gtest.h>

TEST(CameraTrack, LayoutAndRoundTrip)
{
    CameraTrack t;
    t.count = 719;
    t.frame_counter = 12.5f;
    t.header_rest[0] = 7;
    t.samples[0] = {{1, 2, 3}, {0.1f, 0.2f, 0.3f}, {}};
    t.samples[1023].position[1] = -70;
    t.samples[5].unused[9] = 4;
    std::vector<uint8_t> b = camera_track_write(t);
    // The file is 120 bytes of header plus 1024 samples of 64 bytes each: 120 + 65536 = 65656.
    ASSERT_EQ(b.size(), 65656u);
    EXPECT_EQ(load_le32(&b[0]), 719u);
    EXPECT_EQ(bits_to_f32(load_le32(&b[4])), 12.5f);
    EXPECT_EQ(b[8], 7);
    // A sample's position is at bytes 0..11 and its rotation starts at byte 12. So z is at +8 and
    // rotation y at +16, counted from sample 0 at byte 120.
    EXPECT_EQ(bits_to_f32(load_le32(&b[120 + 8])), 3.0f);     // sample 0, z
    EXPECT_EQ(bits_to_f32(load_le32(&b[120 + 16])), 0.2f);    // sample 0, rotation y
    EXPECT_EQ(bits_to_f32(load_le32(&b[120 + 64 * 1023 + 4])), -70.0f);
    CameraTrack back;
    ASSERT_EQ(camera_track_read(b, "0.trk", &back, nullptr), 0);
    EXPECT_TRUE(back == t);

    FmtMessages m;
    // A file one byte short is refused, and the message gives both the actual and the required
    // size.
    EXPECT_EQ(camera_track_read(std::vector<uint8_t>(b.begin(), b.end() - 1), "0.trk", &back, &m), -1);
    EXPECT_TRUE(fmt_messages_contain(m, "0.trk: 65655 bytes, a camera track has 65656"));
    b.push_back(0);
    m.clear();
    // One extra byte is still read successfully, with exactly one message recorded.
    EXPECT_EQ(camera_track_read(b, "0.trk", &back, &m), 0);
    EXPECT_EQ(m.size(), 1u);
}

TEST(VcrTrack, FileSizesOfThePart)
{
    // A track with no name and no records is 12 bytes.
    VcrTrack empty;
    // The kind sits in the high 16 bits; the expected word 0x00080002 shows VCR_KIND_TANK is 8.
    empty.header = VCR_KIND_TANK << 16 | 2;
    std::vector<uint8_t> b = vcr_track_write(empty);
    EXPECT_EQ(b.size(), 12u);
    EXPECT_EQ(load_le32(&b[0]), 0x00080002u);
    VcrTrack read;
    size_t used = 0;
    ASSERT_EQ(vcr_track_parse(b, "e.trk", &read, &used, nullptr), 0);
    EXPECT_EQ(used, 12u);
    // Writing the parsed track again gives the same 12 bytes.
    EXPECT_EQ(vcr_track_write(read), b);
    // A metatrack of 20 empty tracks named "a" is 253 bytes.
    Metatrack meta;
    meta.header = 2;
    meta.name = "a";
    meta.tracks.resize(20);
    std::vector<uint8_t> mb = metatrack_write(meta);
    // Twenty empty tracks take 20 x 12 = 240 bytes, leaving 13 for the metatrack's own header and
    // name.
    EXPECT_EQ(mb.size(), 253u);
    Metatrack back;
    ASSERT_EQ(metatrack_read(mb, "a", &back, nullptr), 0);
    EXPECT_TRUE(back == meta);
}

TEST(VcrTrack, RecordsRoundTripAndDamageIsReported)
{
    Metatrack meta;
    meta.name = "../track/show.mtk";
    for (int k = 0; k < 3; k++) {
        VcrTrack t;
        // k = 0, 1, 2 gives kinds 1, 2 and 4. Track 0 has no name and no records, and track k has
        // 5 * k records.
        t.header = uint32_t(1 << k) << 16 | 2;
        t.name = k ? "../track/t" + std::to_string(k) + ".trk" : "";
        for (int i = 0; i < 5 * k; i++) t.records.push_back({{float(i), 2, 3}, {0, float(k), 0}, i % 2});
        meta.tracks.push_back(t);
    }
    std::vector<uint8_t> b = metatrack_write(meta);
    Metatrack back;
    ASSERT_EQ(metatrack_read(b, "show.mtk", &back, nullptr), 0);
    EXPECT_TRUE(back == meta);
    size_t used;
    VcrTrack one;
    std::vector<uint8_t> tb = vcr_track_write(meta.tracks[2]);
    ASSERT_EQ(vcr_track_parse(tb, "t.trk", &one, &used, nullptr), 0);
    EXPECT_EQ(used, tb.size());
    // Each record is 28 bytes. Track 2 has 10 of them, after 12 fixed bytes and its name's
    // characters.
    EXPECT_EQ(tb.size(), 12 + meta.tracks[2].name.size() + 28 * 10);
    // The cuts fall inside the first header, a little past it, and one byte from the end. Each
    // must fail, report something and leave no tracks behind.
    for (size_t cut : {size_t(3), size_t(10), b.size() - 1}) {
        FmtMessages m;
        EXPECT_EQ(metatrack_read(std::vector<uint8_t>(b.begin(), b.begin() + long(cut)), "show.mtk", &back, &m), -1)
            << cut;
        EXPECT_FALSE(m.empty());
        EXPECT_TRUE(back.tracks.empty());
    }
    // A count that cannot fit is refused before anything is allocated.
    std::vector<uint8_t> huge = {0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(vcr_track_parse(huge, "h.trk", &one, &used, nullptr), -1);
    EXPECT_EQ(metatrack_read(huge, "h.mtk", &back, nullptr), -1);
}
