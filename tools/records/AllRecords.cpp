/*
 * Gathers the record writers of seven subsystems into one registry, which make_resources then
 * hands to BuildResources.
 */
#include "records/Records.h"

namespace Builder
{
    void RegisterAllRecords(RecordRegistry& records)
    {
        RegisterEngineRecords(records);
        RegisterLogicRecords(records);
        RegisterAudioRecords(records);
        RegisterPhysicsRecords(records);
        RegisterGraphicsRecords(records);
        RegisterParticleRecords(records);
        RegisterAgentRecords(records);
    }
}
