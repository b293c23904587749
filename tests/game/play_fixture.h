// An App on the game screen without a window: GL calls go to the null table, the city is the
// first map, and the pointer is aimed at cells by moving the camera over them. Sounds are
// observed on a paused dummy audio device, whose voices stay as they were started.
#pragma once

#include "audio/audio_engine.h"
#include "game/app.h"
#include "tests/game/null_gl.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <vector>

namespace testing_support {

struct PlayFixture : testing::Test {
    NullGl nullGl;
    App app;
    InputState input;

    PlayFixture() {
        app.city.generate(2026);
        app.ready = 1;
        app.screen = Screen::game;
        app.camera.targetX = app.camera.targetZ = 384;
        input.width = 1280;
        input.height = 720;
        aimAtCell(48, 48);
    }

    // The camera looks at the cell's centre and the pointer sits in the middle of the drawable,
    // where pickCell finds the focused cell.
    void aimAtCell(int32_t x, int32_t y) {
        app.camera.targetX = (static_cast<float>(x) + 0.5f) * 8.0f;
        app.camera.targetZ = (static_cast<float>(y) + 0.5f) * 8.0f;
        app.camera.pitch = 0.95f;
        input.pointerX = static_cast<float>(input.width) / 2.0f;
        input.pointerY = static_cast<float>(input.height) / 2.0f;
        input.pointerKnown = 1;
    }
    // The pointer into the sky: no ground under it.
    void aimAtSky() {
        app.camera.pitch = 0.3f;  // low enough that the top rows look over the horizon
        input.pointerX = static_cast<float>(input.width) / 2.0f;
        input.pointerY = 0;
    }

    // One frame of the tool with the given left-button events.
    void toolFrame(bool pressed, bool down, bool released) {
        input.leftPressed = pressed;
        input.leftDown = down;
        input.leftReleased = released;
        app.updateToolInput(input);
        input.leftPressed = input.leftReleased = 0;
    }
    void press() { toolFrame(true, true, false); }
    void hold() { toolFrame(false, true, false); }
    void release() { toolFrame(false, false, true); }
    void click() { toolFrame(true, false, true); }

    // One gameplay frame with the keys pressed in it.
    void gameFrame(std::vector<KeySlot> keys, float dt = 0.016f) {
        for (KeySlot k : keys) input.keyPressed[static_cast<int>(k)] = 1;
        app.updateGameplay(input, dt);
        for (KeySlot k : keys) input.keyPressed[static_cast<int>(k)] = 0;
    }

    Cell& cell(int32_t x, int32_t y) { return app.city.cells[static_cast<size_t>(y) * 96 + x]; }

    // Opens the dummy audio device and pauses it, so that the voices a sound starts stay put.
    bool openSilentAudio() {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        if (!openAudio(app.audio, nullptr)) return false;
        SDL_PauseAudioDevice(app.audio.device, 1);
        return true;
    }
    // Which sounds started since the last call, told apart by their first voice; then forgets
    // them.
    std::vector<SoundId> takeSounds() {
        std::vector<SoundId> out;
        SDL_LockAudioDevice(app.audio.device);
        const struct {
            SoundId id;
            float startHz;
            float duration;
            VoiceWaveform wave;
        } firsts[] = {
            {SoundId::click, 1400.0f, 0.05f, VoiceWaveform::sine},
            {SoundId::build, 160.0f, 0.18f, VoiceWaveform::sine},
            {SoundId::bulldoze, 0.0f, 0.30f, VoiceWaveform::noise},
            {SoundId::notice, 1046.0f, 0.08f, VoiceWaveform::sine},
            {SoundId::error, 180.0f, 0.16f, VoiceWaveform::square},
            {SoundId::missionComplete, 523.0f, 0.14f, VoiceWaveform::sine},
            {SoundId::stepBell, 880.0f, 1.6f, VoiceWaveform::sine},
        };
        for (Voice& v : app.audio.voices) {
            if (!v.active) continue;
            for (const auto& f : firsts)
                if (v.startHz == f.startHz && v.duration == f.duration && v.waveform == f.wave) out.push_back(f.id);
            v = Voice{};
        }
        SDL_UnlockAudioDevice(app.audio.device);
        return out;
    }
};

}  // namespace testing_support
