// Body records written by the builder and read by the body, and the compound level shapes.

#include "PhysicsWorld.h"

#include "Physics/CompoundShapes.h"

#include "Engine/FileRW.h"
#include "builder/BuildError.h"
#include "builder/RecordWriter.h"
#include "records/Records.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace PhysicsTest;
using nlohmann::json;

namespace
{
    // Goes through the builder's own registered writer, so the tests check builder and body
    // against each other. Fields the builder refuses make it throw BuildError from here.
    std::vector<uint8_t> Record(const json& fields)
    {
        Builder::RecordRegistry records;
        Builder::RegisterPhysicsRecords(records);
        Builder::RecordWriter w;
        (*records.Find("PhysicsComponent"))(w, fields, "Test/PhysicsComponent");
        return w.Bytes();
    }

    // Reads the record into a fresh body of an object at `position` with `scale`; true when
    // the whole record was read.
    bool Read(Thing& t, const std::vector<uint8_t>& bytes)
    {
        auto* data = new unsigned char[bytes.size()];
        std::memcpy(data, bytes.data(), bytes.size());
        ZReader reader(data, static_cast<int32_t>(bytes.size()));
        t.body->Deserialize(reader);
        // Bytes left over after Deserialize make this false. A record that is too short does not
        // get this far, because Deserialize throws.
        return reader.GetOffset() == reader.GetSize();
    }

    // The builder refuses an environment sphere (it would never collide), but the game still
    // reads one from a record written by other means: the layout the builder would write.
    std::vector<uint8_t> HandWrittenRecord(const std::string& shape, const std::vector<float>& values)
    {
        // The order and number of these writes must match what Deserialize reads. If they drift
        // apart, the whole-record check in ReadThing fails.
        Builder::RecordWriter w;
        w.Float(0.3f);
        w.Float(0.0f);
        for (int i = 0; i < 12; ++i)
            w.Float(0.0f);
        w.Float(0.0f); // mass
        w.Bool(false);
        // Any value whose bits are not all zero tells the body that a shape name and its values
        // follow.
        w.Float(1.0f);
        w.String(shape);
        for (float v : values)
            w.Float(v);
        return w.Bytes();
    }

    // Builds an object at the origin and reads a record into its body. The mass of 1 given here is
    // replaced by the record's mass.
    std::unique_ptr<Thing> ReadThing(const json& fields, const D3DXVECTOR3& scale = {1, 1, 1})
    {
        auto t = MakeThing("Thing", {0, 0, 0}, 1.0f);
        // Has to be set before the read, because shapes such as CollisionBox take their size from
        // the owner's scale while they are being built.
        t->object->m_scale = scale;
        const std::string shape = fields.value("shape", "");
        // A CollisionSphere takes the hand-written route, which always writes mass 0 and uses
        // nothing of the fields but the shape and its values. This is EXPECT and not ASSERT
        // because gtest's fatal checks need a function that returns void.
        EXPECT_TRUE(Read(*t, shape == "CollisionSphere" ? HandWrittenRecord(shape, fields.at("values").get<std::vector<float>>())
                                                        : Record(fields)));
        return t;
    }

    void ExpectNear(const D3DXVECTOR3& v, const D3DXVECTOR3& expected, float tolerance = 1e-3f)
    {
        EXPECT_NEAR(v.x, expected.x, tolerance);
        EXPECT_NEAR(v.y, expected.y, tolerance);
        EXPECT_NEAR(v.z, expected.z, tolerance);
    }

    // The corners of a body's primitive at the body's pose.
    void Place(Physics::Body& body, Physics::Primitive& p) { p.UpdateTransform(body.m_position, p.m_halfExtents, body); }
}

struct ShapeCase
{
    const char* name;
    // An empty array means that the record is written without a values field.
    json values;
    D3DXVECTOR3 scale;
    int32_t code;
    int32_t kind;
    int32_t role;
    bool solid;
    D3DXVECTOR3 halfExtents;
    D3DXVECTOR3 offset;
};

class ShapeTable : public ::testing::TestWithParam<ShapeCase>
{
};

TEST_P(ShapeTable, BuildsTheNamedShape)
{
    const ShapeCase& c = GetParam();
    json fields = {{"mass", 0}, {"shape", c.name}};
    // Shapes with built-in sizes take no values, so the field is left out instead of being passed
    // empty.
    if (!c.values.empty())
        fields["values"] = c.values;
    auto t = ReadThing(fields, c.scale);
    EXPECT_EQ(t->body->m_shapeCode, c.code);
    // The count and the list are separate members and must agree. Both checks are fatal because
    // the first primitive is read next.
    ASSERT_EQ(t->body->m_primitiveCount, 1);
    ASSERT_EQ(t->body->m_primitives.size(), 1u);
    const Physics::Primitive* p = t->body->m_primitives[0];
    EXPECT_EQ(p->m_kind, c.kind);
    EXPECT_EQ(p->m_role, c.role);
    EXPECT_EQ(p->m_solid, c.solid);
    EXPECT_EQ(p->m_body, t->body);
    ExpectNear(p->m_halfExtents, c.halfExtents);
    ExpectNear(p->m_geometry.localOffset, c.offset);
}

// The sizes show how each shape uses its input. CollisionBox multiplies 19.69 by the scale, so {2,
// 1, 0.5} gives 39.38, 19.69 and 9.845. ExtentsDefinedBox takes a tenth of its values, so 100, 20,
// 50 becomes 10, 2, 5. A sphere repeats its radius on all three axes, and the plane has fixed
// extents whatever its seven values are. The car and the trains carry sizes of their own, and the
// car also an offset.
INSTANTIATE_TEST_SUITE_P(
    Shapes, ShapeTable,
    ::testing::Values(
        ShapeCase{"EnemyCollisionBox", {1, 2, 3}, {1, 1, 1}, 1, Physics::BoxKind, Physics::ActorRole, true, {1, 2, 3}, {}},
        ShapeCase{"CollisionBox", json::array(), {2, 1, 0.5f}, 3, Physics::AABoxKind, Physics::EnvironmentRole, true, {39.38f, 19.69f, 9.845f}, {}},
        ShapeCase{"ExtentsDefinedBox", {100, 20, 50}, {1, 1, 1}, 3, Physics::AABoxKind, Physics::EnvironmentRole, true, {10, 2, 5}, {}},
        ShapeCase{"CollisionSphere", {7}, {1, 1, 1}, 0, Physics::SphereKind, Physics::EnvironmentRole, false, {7, 7, 7}, {}},
        ShapeCase{"TriggerSphere", {3}, {1, 1, 1}, 0, Physics::SphereKind, Physics::TriggerRole, false, {3, 3, 3}, {}},
        ShapeCase{"CollisionPlane", {1, 2, 3, 4, 5, 6, 7}, {1, 1, 1}, 2, Physics::PlaneKind, Physics::EnvironmentRole, true, {100000, 0, 100000}, {}},
        ShapeCase{"WedgeCollision", {4, 5, 6}, {1, 1, 1}, 5, Physics::WedgeKind, Physics::EnvironmentRole, true, {4, 5, 6}, {}},
        ShapeCase{"CarCollision", json::array(), {1, 1, 1}, 1, Physics::BoxKind, Physics::EnvironmentRole, true, {123.4f, 158.5f, 69.8f}, {-1, 0, -51}},
        ShapeCase{"LargeTrain", json::array(), {1, 1, 1}, 1, Physics::BoxKind, Physics::EnvironmentRole, true, {491.2f, 23.3f, 32}, {}},
        ShapeCase{"SmallTrain", json::array(), {1, 1, 1}, 1, Physics::BoxKind, Physics::EnvironmentRole, true, {361.5f, 26, 26.7f}, {}}),
    [](const ::testing::TestParamInfo<ShapeCase>& info) { return std::string(info.param.name); });

TEST(BodyRecord, APlayerBoxMakesThePlayersBody)
{
    auto t = MakeThing("Player", {0, 0, 0}, 1.0f);
    // Set first, so that finding it false afterwards proves that reading the player's shape
    // cleared it.
    t->object->m_airborne = true;
    // Six values for two primitives: the last three, 12, 22 and 32, are the half extents of the
    // trigger checked below.
    ASSERT_TRUE(Read(*t, Record({{"mass", 100}, {"shape", "PlayerCollisionBox"}, {"values", {10, 20, 30, 12, 22, 32}}})));
    EXPECT_FALSE(t->object->m_airborne);
    ASSERT_EQ(t->body->m_primitiveCount, 2);
    EXPECT_EQ(t->body->m_shapeCode, 4);
    EXPECT_TRUE(t->body->m_isPlayer);
    ASSERT_NE(t->body->m_playerState, nullptr);
    EXPECT_EQ(t->body->m_playerState->body, t->body);
    EXPECT_TRUE(t->body->m_playerState->grace);
    EXPECT_TRUE(t->body->m_playerState->third);

    // The order is fixed: the solid box comes first, and the trigger, which is not solid, second.
    const Physics::Primitive* box = t->body->m_primitives[0];
    EXPECT_EQ(box->m_kind, Physics::PlayerBoxKind);
    EXPECT_EQ(box->m_role, Physics::PlayerBoxRole);
    EXPECT_TRUE(box->m_solid);
    ExpectNear(box->m_geometry.localOffset, {0, 0, 15});
    const Physics::Primitive* trigger = t->body->m_primitives[1];
    EXPECT_EQ(trigger->m_kind, Physics::BoxKind);
    EXPECT_EQ(trigger->m_role, Physics::PlayerTriggerRole);
    EXPECT_FALSE(trigger->m_solid);
    ExpectNear(trigger->m_halfExtents, {12, 22, 32});
    ExpectNear(trigger->m_geometry.localOffset, {0, 0, 0});
}

TEST(BodyRecord, ReadsOrientationMassAndTheUnusedValues)
{
    // There is no shape here, so the body ends up without primitives. Mass 50 gives the inverse
    // 1/50 = 0.02, and the rotation is a quarter turn about y, which carries the x axis to -z.
    // That is why both _13 and the owner's right.z come out as -1.
    auto t = ReadThing({{"mass", 50}, {"coefficient", 0.7}, {"rotations", {{0, 1, 0, 1.5707964}}}});
    EXPECT_EQ(t->body->m_secondCoefficient, 0.7f);
    EXPECT_FALSE(t->body->m_kinematic);
    EXPECT_EQ(t->body->m_inverseMass, 0.02f);
    EXPECT_TRUE(t->body->m_primitives.empty());
    EXPECT_EQ(t->body->GetFirstPrimitive(), nullptr);
    // The record ends with the matrices and the owner's axes brought up to date.
    EXPECT_NEAR(t->body->m_rotation._13, -1.0f, 1e-5f);
    EXPECT_NEAR(t->object->m_right.z, -1.0f, 1e-5f);
    EXPECT_NEAR(t->object->m_up.y, 1.0f, 1e-5f);

    // Mass 0 makes the body kinematic, with an inverse mass of 0 instead of a division by zero.
    auto still = ReadThing({{"mass", 0}});
    EXPECT_TRUE(still->body->m_kinematic);
    EXPECT_EQ(still->body->m_inverseMass, 0.0f);
}

namespace
{
    // A record without a shape name's help from the builder: any has-shape bits and name.
    std::vector<uint8_t> RawRecord(uint32_t hasShapeBits, const std::string& name)
    {
        Builder::RecordWriter w;
        // Fourteen zeros cover the same stretch as the two floats and the loop of twelve in
        // HandWrittenRecord.
        for (int i = 0; i < 14; ++i)
            w.Float(0.0f);
        w.Float(10.0f); // mass
        w.Bool(false);
        // This pair stands where HandWrittenRecord writes Float(1.0f): a byte count of 4, then the
        // four bytes of the float. Writing the bits directly lets a test choose an exact pattern.
        w.U32(4);
        w.U32(hasShapeBits);
        w.String(name);
        // One value is what a TriggerSphere reads, so a record with that name is used up exactly.
        w.Float(3.0f);
        return w.Bytes();
    }
}

TEST(BodyRecord, OnlyAllZeroBitsEndTheRecordBeforeTheName)
{
    auto zero = MakeThing("Zero", {0, 0, 0}, 1.0f);
    EXPECT_FALSE(Read(*zero, RawRecord(0x00000000u, "TriggerSphere"))); // the name stays unread
    EXPECT_TRUE(zero->body->m_primitives.empty());

    // 0x80000000 is negative zero, which compares equal to 0.0f. The shape is still built, so the
    // body must test the bits and not the float's value.
    auto negativeZero = MakeThing("NegativeZero", {0, 0, 0}, 1.0f);
    EXPECT_TRUE(Read(*negativeZero, RawRecord(0x80000000u, "TriggerSphere")));
    ASSERT_EQ(negativeZero->body->m_primitives.size(), 1u);
    EXPECT_EQ(negativeZero->body->m_primitives[0]->m_extentsRead[0], 3.0f);
}

TEST(BodyRecord, AnUnknownNameBuildsNoShape)
{
    auto t = MakeThing("Thing", {0, 0, 0}, 1.0f);
    // The result is not checked: this test leaves open whether the value after an unknown name is
    // read.
    Read(*t, RawRecord(0x3F800000u, "Banana"));
    EXPECT_TRUE(t->body->m_primitives.empty());
    EXPECT_EQ(t->body->m_primitiveCount, 0);
    EXPECT_EQ(t->body->m_shapeCode, 0);
}

TEST(BodyRecord, ARecordThatEndsEarlyThrowsAndKeepsWhatWasRead)
{
    std::vector<uint8_t> bytes = Record({{"mass", 5}, {"shape", "WedgeCollision"}, {"values", {4, 5, 6}}});
    // Eight bytes make one float in the record: its four-byte count and its four-byte value.
    bytes.resize(bytes.size() - 8); // the last value is cut
    auto t = MakeThing("Thing", {0, 0, 0}, 1.0f);
    // The throw does not undo earlier steps. The mass is already stored, and the wedge joins the
    // body before its last value is read.
    EXPECT_THROW(Read(*t, bytes), Engine::Exception);
    EXPECT_EQ(t->body->m_mass, 5.0f);
    EXPECT_EQ(t->body->m_primitives.size(), 1u); // owned by the body, freed with it
}

TEST(BodyRecord, TheBuilderRefusesWhatTheGameCouldNotUse)
{
    // These cases fail while the record is being written, so no body is involved. In order: an
    // unknown shape, two values where a wedge needs three, and values without a shape.
    EXPECT_THROW(Record({{"mass", 1}, {"shape", "Banana"}}), Builder::BuildError);
    EXPECT_THROW(Record({{"mass", 1}, {"shape", "WedgeCollision"}, {"values", {1, 2}}}), Builder::BuildError);
    EXPECT_THROW(Record({{"mass", 1}, {"values", {1}}}), Builder::BuildError);
    EXPECT_THROW(Record({{"shape", "Gate"}}), Builder::BuildError);            // no mass
    EXPECT_THROW(Record({{"mass", 1}, {"mas", 2}}), Builder::BuildError);       // a misspelt field
    // A rotation needs four numbers, an axis and an angle; this one has three.
    EXPECT_THROW(Record({{"mass", 1}, {"rotations", {{1, 0, 0}}}}), Builder::BuildError);
    // A full size only where the builder knows how the values give it, and never beside values.
    EXPECT_THROW(Record({{"mass", 0}, {"shape", "TriggerSphere"}, {"size", {1, 1, 1}}}), Builder::BuildError);
    EXPECT_THROW(Record({{"mass", 0}, {"shape", "CollisionSphere"}, {"values", {1}}}), Builder::BuildError); // never collides
    EXPECT_THROW(Record({{"mass", 0}, {"shape", "WedgeCollision"}, {"size", {1, 1, 1}}, {"values", {1, 1, 1}}}),
                 Builder::BuildError);
    // A side of zero is refused, even when the other two are usable.
    EXPECT_THROW(Record({{"mass", 0}, {"shape", "ExtentsDefinedBox"}, {"size", {10, 0, 10}}}), Builder::BuildError);
    // A size without a shape is refused, just as values without a shape are.
    EXPECT_THROW(Record({{"mass", 0}, {"size", {10, 10, 10}}}), Builder::BuildError);
}

TEST(BodyRecord, AFullSizeInLevelUnitsGivesHalfThatAsExtents)
{
    // The box reads a tenth of its stored values, so for a half extent of 120 from a size of 240
    // the record has to hold 1200. The wedge reads its values as they are and needs 120. Both must
    // come out as half the size.
    auto box = ReadThing({{"mass", 0}, {"shape", "ExtentsDefinedBox"}, {"size", {240, 40, 37}}});
    ASSERT_EQ(box->body->m_primitives.size(), 1u);
    EXPECT_EQ(box->body->m_primitives[0]->m_halfExtents, D3DXVECTOR3(120, 20, 18.5f));
    auto wedge = ReadThing({{"mass", 0}, {"shape", "WedgeCollision"}, {"size", {240, 80, 200}}});
    ASSERT_EQ(wedge->body->m_primitives.size(), 1u);
    EXPECT_EQ(wedge->body->m_primitives[0]->m_kind, Physics::WedgeKind);
    EXPECT_EQ(wedge->body->m_primitives[0]->m_halfExtents, D3DXVECTOR3(120, 40, 100));
}

// ---- Compound shapes -----------------------------------------------------------------------------

struct CompoundCase
{
    const char* name;
    int parts;
    // SewerPiece is the one case below with a code other than 0.
    int32_t code;
};

class CompoundTable : public ::testing::TestWithParam<CompoundCase>
{
};

TEST_P(CompoundTable, BuildsEveryPartAsASolidLevelShape)
{
    // No values are given: the name alone decides how many parts are built and where they go.
    auto t = ReadThing({{"mass", 0}, {"shape", GetParam().name}});
    EXPECT_EQ(t->body->m_primitiveCount, GetParam().parts);
    // Compared as int because size() is unsigned. It also catches a count that was set without the
    // parts being added.
    ASSERT_EQ(static_cast<int>(t->body->m_primitives.size()), GetParam().parts);
    EXPECT_EQ(t->body->m_shapeCode, GetParam().code);
    for (const Physics::Primitive* p : t->body->m_primitives)
    {
        EXPECT_EQ(p->m_role, Physics::EnvironmentRole);
        EXPECT_TRUE(p->m_solid);
        EXPECT_EQ(p->m_body, t->body);
    }
}

// The part counts are part of what is pinned here, down to Road4, which goes through the compound
// path with a single part.
INSTANTIATE_TEST_SUITE_P(Pieces, CompoundTable,
                         ::testing::Values(CompoundCase{"SewerCollision", 9, 0}, CompoundCase{"Gate", 5, 0}, CompoundCase{"SewerMain", 4, 0},
                                           CompoundCase{"SewerPiece", 5, 7}, CompoundCase{"TunnelEntrance", 2, 0},
                                           CompoundCase{"MiddlePipe", 2, 0}, CompoundCase{"MiddleSidePipe", 5, 0},
                                           CompoundCase{"SidePipe", 2, 0}, CompoundCase{"Corner", 3, 0}, CompoundCase{"Road4", 1, 0},
                                           CompoundCase{"Guitar", 2, 0}),
                         [](const ::testing::TestParamInfo<CompoundCase>& info) { return std::string(info.param.name); });

TEST(CompoundShapes, TheSewerIsPlacedByItsBaseRotationOwnRotationFirst)
{
    auto t = ReadThing({{"mass", 0}, {"shape", "SewerCollision"}});
    Physics::Primitive& part0 = *t->body->m_primitives[0];
    // These offsets already include the base rotation, unlike those of parts 7 and 8 below.
    ExpectNear(part0.m_geometry.localOffset, {333.406f, 117.5f, -133.235f});
    ExpectNear(t->body->m_primitives[1]->m_geometry.localOffset, {-189.59f, 279.5f, -138.651f});
    // Parts 7 and 8 stand where they are listed.
    ExpectNear(t->body->m_primitives[7]->m_geometry.localOffset, {-1035, 49, -69});

    // Brings the corners up to date for the body's pose, which has to happen before vertices are
    // read.
    Place(*t->body, part0);
    // Its own x turn, then the base: the other order would put this corner at (339.54, 71.61, 187.14).
    ExpectNear(part0.m_geometry.vertices[0], {625.753f, 3.736f, -53.402f}, 0.01f);
}

TEST(CompoundShapes, APieceOfSewerTakesItsLengthFromTheXScale)
{
    // Three different scale factors, so that a length of 3 can be traced to x. Each part is then
    // 10 times that in x, a half extent of 30.
    auto t = ReadThing({{"mass", 0}, {"shape", "SewerPiece"}}, {3, 5, 7});
    EXPECT_EQ(t->body->m_pieceLength, 3.0f);
    for (const Physics::Primitive* p : t->body->m_primitives)
        EXPECT_EQ(p->m_halfExtents.x, 30.0f);
    EXPECT_EQ(t->body->m_primitives[4]->m_halfExtents.y, 2.5f);

    auto gate = ReadThing({{"mass", 0}, {"shape", "Gate"}}, {2, 2, 2});
    ExpectNear(gate->body->m_primitives[0]->m_halfExtents, {41.16f, 39.02f, 67.06f});
}

TEST(CompoundShapes, TheRoadSpansItsListedBox)
{
    auto t = ReadThing({{"mass", 0}, {"shape", "Road4"}});
    Physics::Primitive& road = *t->body->m_primitives[0];
    Place(*t->body, road);
    // Start beyond any corner of the road, so the first vertex replaces both.
    float minY = 1e9f, maxY = -1e9f;
    for (int k = 0; k < road.m_geometry.vertexCount; ++k)
    {
        minY = std::min(minY, road.m_geometry.vertices[k].y);
        maxY = std::max(maxY, road.m_geometry.vertices[k].y);
    }
    // The x and z bounds are kept in the geometry, while the y range has to be gathered from the
    // corners. It runs from -18.3 to 14.3, so the box is centred 2 below the body's origin.
    EXPECT_NEAR(road.m_geometry.minX, -54.1f, 1e-4f);
    EXPECT_NEAR(road.m_geometry.maxX, 54.1f, 1e-4f);
    EXPECT_NEAR(road.m_geometry.minZ, -46.0f, 1e-4f);
    EXPECT_NEAR(road.m_geometry.maxZ, 46.0f, 1e-4f);
    EXPECT_NEAR(minY, -18.3f, 1e-4f);
    EXPECT_NEAR(maxY, 14.3f, 1e-4f);
}

TEST(CompoundShapes, TheSewerEndsAreWedgesTurnedTheLiteralWay)
{
    // y by 3.14 then z by -1.57: close to, but not exactly, a half and a quarter turn.
    auto t = ReadThing({{"mass", 0}, {"shape", "SewerMain"}});
    const Physics::Primitive& wedge = *t->body->m_primitives[1];
    EXPECT_EQ(wedge.m_kind, Physics::WedgeKind);
    const D3DXMATRIX& r = wedge.m_geometry.localRotation;
    // With these angles _11 is cos(3.14) * cos(-1.57), about -0.0008: not zero, yet well within
    // 0.01. Swapping in a matrix with an exact zero would fail the first check.
    EXPECT_NE(r._11, 0.0f);
    EXPECT_NEAR(r._11, 0.0f, 0.01f);
    EXPECT_NEAR(std::abs(r._12), 1.0f, 0.01f);
}
