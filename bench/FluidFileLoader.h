#pragma once
// FluidSynth's own MIDI file loader, as the load benchmarks run it beside
// ours: a player per file, the file handed over from memory
// (fluid_player_add_mem), then one short render, which makes the player
// parse it (rendering drives the player, so the load happens inside it).

#include <fluidsynth.h>

#include <cstddef>
#include <cstdint>

class FluidFileLoader {
public:
    FluidFileLoader()
    {
        for (int level : {FLUID_ERR, FLUID_WARN, FLUID_INFO}) fluid_set_log_function(level, nullptr, nullptr);
        settings_ = new_fluid_settings();
        fluid_settings_setstr(settings_, "player.timing-source", "sample");
        fluid_settings_setint(settings_, "synth.lock-memory", 0);
        synth_ = new_fluid_synth(settings_);
    }
    ~FluidFileLoader()
    {
        delete_fluid_synth(synth_);
        delete_fluid_settings(settings_);
    }
    FluidFileLoader(const FluidFileLoader&) = delete;
    FluidFileLoader& operator=(const FluidFileLoader&) = delete;

    // True when the player took the file (it found ticks in it).
    bool Load(const uint8_t* bytes, size_t size)
    {
        fluid_player_t* player = new_fluid_player(synth_);
        fluid_player_add_mem(player, bytes, size);
        fluid_player_play(player);
        fluid_synth_write_float(synth_, kFrames, left_, 0, 1, right_, 0, 1);
        const bool loaded = fluid_player_get_total_ticks(player) > 0;
        fluid_player_stop(player);
        delete_fluid_player(player);
        return loaded;
    }

private:
    static constexpr int kFrames = 64;
    fluid_settings_t* settings_ = nullptr;
    fluid_synth_t* synth_ = nullptr;
    float left_[kFrames] = {};
    float right_[kFrames] = {};
};
