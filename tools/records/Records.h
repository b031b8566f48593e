#pragma once
// The record writers of every subsystem, one file each (EngineRecords.cpp, ...). A subsystem that
// gets records adds its Register function here and one line to RegisterAllRecords.

#include "builder/RecordRegistry.h"

namespace Builder
{
    void RegisterEngineRecords(RecordRegistry& records);
    void RegisterLogicRecords(RecordRegistry& records);
    void RegisterAudioRecords(RecordRegistry& records);
    void RegisterPhysicsRecords(RecordRegistry& records);
    void RegisterGraphicsRecords(RecordRegistry& records);
    void RegisterParticleRecords(RecordRegistry& records);
    void RegisterAgentRecords(RecordRegistry& records); // agents, goal trigger, sound generator

    // The writer of a component whose record is empty: a field in the source is an error.
    void NoRecord(RecordWriter& w, const nlohmann::json& fields, const std::string& where);

    // The sound table after "aiSounds" (player and agent records): the count, then per entry the
    // unused name, the file and the state word. `sounds` is the source's list.
    void WriteSoundEntries(RecordWriter& w, const nlohmann::json& sounds, const std::string& where);

    // Every record the game's content may use.
    void RegisterAllRecords(RecordRegistry& records);

    // Records that only tests use; never part of RegisterAllRecords.
    //   "TestComponent": fields value (float), count (int), label (string), flag (bool), in that order.
    void RegisterTestRecords(RecordRegistry& records);
}
