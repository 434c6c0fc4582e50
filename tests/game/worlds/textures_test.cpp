// Texture banks and animated texture sequences, with a GL context: the
// textures a bank makes, and the frames a sequence puts into its texture.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>

#include "engine/core/settings.h"
#include "engine/media/texture.h"
#include "engine/render/hw.h"
#include "formats/bytes.h"
#include "formats/t97.h"
#include "formats/tdf.h"
#include "game/shell/game_state.h"
#include "game/worlds/texture_bank.h"
#include "game/worlds/texture_sequence.h"
#include "tests/engine/media/media_test_util.h"

namespace {

// Each test runs with the GL context opened for the whole suite, a fresh texture system, and its
// working directory moved into its own temporary directory.
class Textures : public testing::Test {
protected:
    // Opened once for the suite: every test defines textures and draws them, so a failure here
    // stops the suite at the start.
    static void SetUpTestSuite() { ASSERT_EQ(GVL_hw_open_context(), 0); }
    static void TearDownTestSuite() { GVL_hw_shutdown(); }
    void SetUp() override
    {
        // Settings are read before the texture system is set up, and texturing is switched on so
        // that the drawn samples show the texture's colour.
        GVI_settings_read();
        GVI_txr_init();
        GVI_txr_set_texturing(1);
        // The helpers write files by relative name, and the bank and sequence loaders read them
        // the same way, so both resolve inside the temporary directory; TearDown moves back to the
        // saved path.
        old = std::filesystem::current_path();
        std::filesystem::current_path(dir.path);
    }
    void TearDown() override { std::filesystem::current_path(old); }

    // EXPECT is used rather than ASSERT because gtest's ASSERT macros only compile in functions
    // that return void.
    static TdfTexture solid_3df(int w, int h, std::vector<uint8_t> rgba)
    {
        TdfTexture tex;
        EXPECT_EQ(tdf_encode(w, h, media_solid(w, h, rgba), TDF_RGB565, {}, &tex, nullptr), 0);
        return tex;
    }
    static void write_3df(const std::string &file, std::vector<uint8_t> rgba)
    {
        std::vector<uint8_t> bytes;
        ASSERT_EQ(tdf_write(solid_3df(8, 8, rgba), &bytes, nullptr), 0);
        media_write_bytes(file, bytes);
    }
    static void write_bank(const std::string &file, const T97Bank &bank)
    {
        std::vector<uint8_t> bytes;
        ASSERT_EQ(t97_write(bank, &bytes, nullptr), 0);
        media_write_bytes(file, bytes);
    }
    // The pointer stays null if the lookup finds no texture of that name, which the tests check
    // for.
    static GV_Txr *texture(const char *name)
    {
        GV_Txr *txr = nullptr;
        GV_txr_inq_by_name(name, &txr);
        return txr;
    }
    // The third value of the size query is used to tell a 3-component raw record from a
    // 4-component Glide one.
    static int components(const char *name)
    {
        int w = 0, h = 0, c = 0;
        GV_txr_inq_size(texture(name), &w, &h, &c);
        return c;
    }

    MediaTempDir dir{"game_textures"};
    std::filesystem::path old;
};

// Capture has to begin before the body runs, and whatever the body prints to stdout is returned.
std::string captured_stdout(const std::function<void()> &body)
{
    testing::internal::CaptureStdout();
    body();
    return testing::internal::GetCapturedStdout();
}

} // namespace

// Two records (the first offset is 8); ".RGB" is the raw form whatever its
// case; "a.b.rgb" is a Glide record, its form taken from the first dot.
TEST_F(Textures, BankRecordsBecomeNamedTextures)
{
    T97Bank bank;
    bank.records.push_back(t97_raw_record("dir/RAW.RGB", 4, 2, 3, media_solid(4, 2, {255, 0, 0})));
    bank.records.push_back(t97_glide_record("a.b.rgb", solid_3df(8, 8, {0, 255, 0, 255})));
    write_bank("two.t97", bank);
    std::vector<uint8_t> bytes = media_read_bytes(dir.file("two.t97"));
    // The first little-endian 32-bit word holds the first record's offset.
    ASSERT_EQ(load_le32(bytes.data()), 8u);
    std::string out = captured_stdout([] { EXPECT_EQ(LoadTextureBank("two.t97"), 2); });
    // Only the header and the separator are printed; a bank that loads cleanly adds no line per
    // record.
    EXPECT_EQ(out, "BANK two.t97 \n-------------------------------------------------\n");
    EXPECT_EQ(components("RAW"), 3);
    EXPECT_EQ(components("a.b"), 4);
    // The raw record has no alpha, yet its centre sample at (320, 240) reads back with an alpha of
    // 255.
    EXPECT_EQ(media_draw_and_sample(texture("RAW"), {{320, 240}}), (std::vector<uint8_t>{255, 0, 0, 255}));
    EXPECT_EQ(media_draw_and_sample(texture("a.b"), {{320, 240}}), (std::vector<uint8_t>{0, 255, 0, 255}));
}

TEST_F(Textures, UnreadableAndDamagedBanksAreReported)
{
    // A bank that cannot be read loads 0 textures, and its error line still sits between the
    // header and the separator.
    std::string out = captured_stdout([] { EXPECT_EQ(LoadTextureBank("missing.t97"), 0); });
    EXPECT_EQ(out, "BANK missing.t97 \nBANK missing.t97: cannot be read\n"
                   "-------------------------------------------------\n");
    // A bank cut inside its second record keeps the first.
    T97Bank bank;
    bank.records.push_back(t97_raw_record("ONE.rgb", 2, 2, 1, std::vector<uint8_t>(4, 9)));
    // 16 x 16 x 4 = 1024 bytes of pixels, so cutting 100 bytes off the end lands inside this
    // record.
    bank.records.push_back(t97_raw_record("TWO.rgb", 16, 16, 4, std::vector<uint8_t>(1024, 9)));
    write_bank("cut.t97", bank);
    std::vector<uint8_t> bytes = media_read_bytes(dir.file("cut.t97"));
    bytes.resize(bytes.size() - 100);
    media_write_bytes(dir.file("cut.t97"), bytes);
    out = captured_stdout([] { EXPECT_EQ(LoadTextureBank("cut.t97"), 1); });
    EXPECT_NE(out.find("cut.t97"), std::string::npos);
    EXPECT_NE(texture("ONE"), nullptr);
    EXPECT_EQ(texture("TWO"), nullptr);
}

TEST_F(Textures, SequenceFramesReplaceTheTexture)
{
    write_3df("SQX000.3df", {255, 0, 0, 255});
    write_3df("SQX001.3df", {0, 255, 0, 255});
    write_3df("SQX002.3df", {0, 0, 255, 255});
    GV_Txr *txr = nullptr;
    // The sequence writes its frames into this texture, which is found by the name given to
    // SequenceLoad.
    GV_txr_create(&txr);
    GV_txr_set_name(txr, "SQX000");
    GV_txr_set_file_name(txr, "SQX000.3df");
    ASSERT_EQ(GV_txr_define(txr), 0);
    Sequence *seq = nullptr;
    // Frame names come from counting up the number in the first file name; the fourth file was
    // never written and is reported, yet the sequence still counts 4 frames.
    std::string out = captured_stdout([&] { seq = SequenceLoad("SQX000", "SQX000.3df", 4); });
    EXPECT_EQ(out, "name=SQX000.3df\nname=SQX001.3df\nname=SQX002.3df\nname=SQX003.3df\nSQX003.3df: cannot be read\n");
    ASSERT_EQ(seq->frameCount, 4);
    EXPECT_FALSE(SequenceIsPlaying(seq));
    auto centre = [&] { return media_draw_and_sample(txr, {{320, 240}}); };

    ASSERT_EQ(SequenceShowFrame(seq, 2), 0);
    EXPECT_EQ(centre(), (std::vector<uint8_t>{0, 0, 255, 255}));
    EXPECT_EQ(SequenceShowFrame(seq, 3), -1) << "an unreadable frame shows nothing";
    // Frames are numbered 0 to 3, so 4 is out of range.
    EXPECT_EQ(SequenceShowFrame(seq, 4), -1);

    // 15 frames a second: 0.1 s after the start the second frame shows.
    game.now = 50.0f;
    SequencePlay(seq, 1);
    // 0.1 s x 15 frames a second = 1.5, so frame 1 (green) shows.
    game.now = 50.1f;
    SequenceStep(seq);
    EXPECT_EQ(centre(), (std::vector<uint8_t>{0, 255, 0, 255}));
    // After its cycles it stops, keeping the last frame shown.
    SequenceSetCycles(seq, 2);
    SequenceSetRate(seq, 10.0f);
    // 0.85 s x 10 = 8.5, so frame 8; with 4 frames a cycle, 2 cycles cover frames 0 to 7.
    game.now = 50.0f + 0.85f;  // frame 8: the third cycle
    SequenceStep(seq);
    EXPECT_FALSE(SequenceIsPlaying(seq));
    EXPECT_EQ(centre(), (std::vector<uint8_t>{0, 255, 0, 255}));
    SequenceFree(seq);

    // No frames: nothing to step through.
    seq = SequenceLoad("SQX000", "SQX000.3df", 0);
    SequencePlay(seq, 1);
    SequenceStep(seq);
    EXPECT_EQ(seq->frameCount, 0);
    SequenceFree(seq);
    GV_txr_free(txr);
}

// "Error in function VX_anis_load." and the status of a fatal error.
TEST_F(Textures, MoreThanFiveHundredFramesIsFatal)
{
    // More than 500 frames ends the process with status 255.
    EXPECT_EXIT(SequenceLoad("SQX000", "SQX000.3df", 501), testing::ExitedWithCode(255), "");
}
