#pragma once
// Controller: the animation state of one model data record of a skinned model file.
//
// It keeps the clip time (seconds), advances it by the frame time with this game's clip rules
// (chosen by words in the model file's path: "neon_jump", "neon_grind", "neon"), poses the shared
// skeleton with the current clip and holds the posed model-space bone matrices. Each record owns
// its controller; the skeleton and the clips are shared assets, one reference held each.
//
// The clip rules: every clip added is filed under the controller's name, so the table holds the
// last one; adding a clip moves the time to the clip's start offset, and a "neon_grind" clip is
// lengthened by 0.25 s each time it is added to a controller (the shared clip grows once per
// controller). Running past the end restarts at the offset and sets the jump hold flag, shared by
// all controllers; a "neon_jump" clip that runs past its end while the flag is set holds its last
// pose for that frame and clears the flag. A clip of any other name plays once and holds.

#include "Graphics/Animation.h"
#include "Graphics/Skeleton.h"

#include "Platform/Math.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class Controller
{
public:
    explicit Controller(std::string name);
    // A copy for another user of the same model file: the source's name, skeleton and clips, time 0
    // plus the clips' start offsets, speed 1.
    Controller(const Controller& source);
    Controller& operator=(const Controller&) = delete;
    ~Controller();

    void SetSkeleton(Skeleton* skeleton); // takes a reference
    void AddClip(Animation* clip);        // takes a reference
    void Advance(float dt);
    void Restart();
    void Update();

    Skeleton* GetSkeleton() const { return m_skeleton; }
    const std::vector<D3DXMATRIX>& GetPosedMatrices() const { return m_posed; }
    const std::string& GetName() const { return m_name; }

    static bool s_jumpHold; // shared by every controller; clear at start

    Animation* m_currentClip = nullptr;
    float m_time = 0.0f;
    float m_speed = 1.0f;

private:
    Skeleton* m_skeleton = nullptr;
    std::vector<uint32_t> m_keyCache;
    std::vector<D3DXMATRIX> m_posed;
    std::vector<BonePose> m_scratch;
    std::string m_name;
    std::map<std::string, Animation*> m_clips;
};
