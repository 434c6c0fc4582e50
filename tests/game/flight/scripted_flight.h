// Scripted flights of the real program off-screen: a game is started
// through the arcade cycle, the script's frames count from the first frame of
// play, and the craft's pose is read from its DETAIL report of each frame.
#pragma once
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/game/program_runner.h"

// Play begins with the arcade cycle: the gun (Space) held on the start
// screen starts a game on frame 10, and the controls come on when the
// countdown has ended; the scripts' frame 1 is the program's frame 136.
inline constexpr int kPlayStart = 135;
inline constexpr char kStartGame[] = "10 key 83 1\n12 key 83 0\n";

// A script with every frame moved on by kPlayStart.
inline std::string shifted(const std::string &script)
{
    std::istringstream in(script);
    std::string line, out;
    while (std::getline(in, line)) {
        size_t space = line.find(' ');
        out += std::to_string(std::stoi(line.substr(0, space)) + kPlayStart) + line.substr(space) + "\n";
    }
    return out;
}

struct Pose {
    float position[3], angles[3], velocity[3];
    int energy;
};

struct Flight {
    int status = -1;
    std::string out, err;
    std::map<int, Pose> poses;  // by frame
    // Frames of play in which a line containing `what` was printed (the
    // frame of the pose line before it).
    std::vector<int> frames_of(const std::string &what) const
    {
        std::vector<int> frames;
        std::istringstream in(out);
        std::string line;
        int frame = 0;
        while (std::getline(in, line)) {
            if (sscanf(line.c_str(), "GV: craft %d ", &frame) == 1) {
                frame -= kPlayStart;
                continue;
            }
            if (line.find(what) != std::string::npos) frames.push_back(frame);
        }
        return frames;
    }
    const Pose &at(int frame) const
    {
        static const Pose none = {};
        auto it = poses.find(frame);
        return it == poses.end() ? none : it->second;
    }
};

// Starts a game and runs `frames` frames of play at 30 per second with the
// input script `script`, screenshots every `every` frames into `shots` (with
// %d, the program's frame numbers) when given.
inline Flight fly(const std::string &name, const std::string &script, int frames, const std::string &shots = "",
                  int every = 15)
{
    std::string path = testing::TempDir() + "volo_" + name + "_" + std::to_string(getpid()) + ".txt";
    std::ofstream(path) << kStartGame << shifted(script);
    Flight f;
    std::string env = "G_ENV_MSG_VERBOSITY=DETAIL GV_ENV_CLOCK_STEP=0.0333333 GV_ENV_FRAME_LIMIT=" +
                      std::to_string(frames + kPlayStart) + " GV_ENV_INPUT_SCRIPT=" + path;
    if (!shots.empty()) env += " GV_ENV_SCREENSHOT_EVERY=" + std::to_string(every) + " GV_ENV_SCREENSHOT=" + shots;
    f.status = run_game(env + " " + kVolo, &f.out, &f.err);
    std::remove(path.c_str());
    std::istringstream in(f.out);
    std::string line;
    while (std::getline(in, line)) {
        int frame;
        Pose p;
        if (sscanf(line.c_str(), "GV: craft %d position %f %f %f angles %f %f %f velocity %f %f %f energy %d", &frame,
                   &p.position[0], &p.position[1], &p.position[2], &p.angles[0], &p.angles[1], &p.angles[2],
                   &p.velocity[0], &p.velocity[1], &p.velocity[2], &p.energy) == 11)
            f.poses[frame - kPlayStart] = p;
    }
    EXPECT_EQ(f.frames_of("GV: sound 16 exclusive on VEHICLEA"), std::vector<int>{0}) << "the countdown's end moved";
    return f;
}
