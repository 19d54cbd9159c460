// The procedural models: every face wound outwards (a face wound inwards vanishes under back-face
// culling), fruit pieces that are the slabs of their fruit with cut faces only between pieces (none in
// the closed version) and fewer triangles at each coarser level of detail, knives for
// every shape in both hands and broken, and props the size of their volumes.
#include "game/core/game_layout.h"
#include "game/level/level_layout.h"
#include "game/level/skin.h"
#include "game/level/sliceable_data.h"
#include "game/view/model_looks.h"
#include "platform/gles/fruit_mesh.h"
#include "platform/gles/knife_mesh.h"
#include "platform/gles/prop_meshes.h"

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Triangles whose winding disagrees with their vertices' normals, i.e. that would be culled from outside.
int InwardTriangles(const gles::MeshData& m) {
  int bad = 0;
  for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
    const auto& a = m.vertices[m.indices[i]];
    const auto& b = m.vertices[m.indices[i + 1]];
    const auto& c = m.vertices[m.indices[i + 2]];
    const glm::vec3 n = glm::cross(b.position - a.position, c.position - a.position);
    if (glm::length(n) < 1e-10f) continue;  // degenerate at a pointed end
    if (glm::dot(n, a.normal + b.normal + c.normal) < 0) ++bad;
  }
  return bad;
}

// Vertices of cut faces: normal straight along z, spread over the face (a closed end of the fruit also
// faces along z, but all its vertices sit on one point; a stem's box has a few).
int CutFaceVertices(const gles::MeshData& m, float facing) {
  int n = 0;
  for (const auto& v : m.vertices)
    if (std::fabs(v.normal.z - facing) < 1e-4f && std::fabs(v.position.x) > 0.02f) ++n;
  return n;
}

struct FruitCase {
  FruitShape shape;
  glm::vec3 size;
  int pieces;
};

}  // namespace

TEST(FruitMesh, PiecesAreTheSlabsOfTheFruitWithCutFacesBetweenThem) {
  const FruitCase cases[] = {
      {FruitShape::Sphere, {0.5f, 0.5f, 0.5f}, 2},   {FruitShape::Ellipsoid, {0.6f, 0.5f, 0.7f}, 4},
      {FruitShape::Banana, {0.25f, 0.25f, 0.8f}, 3}, {FruitShape::Pear, {0.42f, 0.6f, 0.42f}, 2},
      {FruitShape::Cone, {0.3f, 0.35f, 0.3f}, 2},    {FruitShape::Cylinder, {0.45f, 0.8f, 0.45f}, 3},
      {FruitShape::Sphere, {0.5f, 0.5f, 0.5f}, 1}};
  for (const FruitCase& c : cases) {
    size_t finer = ~size_t{0};  // triangles of the level before, with cut faces
    for (int level = 0; level < gles::kFruitDetailLevels * 2; ++level) {
      const int detail = level / 2;
      const bool cutFaces = level % 2 == 0;
      SCOPED_TRACE(std::string(FruitShapeName(c.shape)) + " in " + std::to_string(c.pieces) + " at level " +
                   std::to_string(detail) + (cutFaces ? "" : " closed"));
      SliceableData fruit("Test");
      fruit.shape = c.shape;
      fruit.size = c.size;
      fruit.pieces = c.pieces;
      fruit.bodyColor = {0.9f, 0.2f, 0.2f, 1};
      const auto pieces = gles::BuildFruitPieces(FruitLook(fruit), detail, cutFaces);
      ASSERT_EQ(static_cast<int>(pieces.size()), c.pieces);
      size_t triangles = 0;
      for (const gles::MeshData& m : pieces) triangles += m.TriangleCount();
      if (cutFaces) {
        EXPECT_LT(triangles, finer) << "a coarser level costs less";
        finer = triangles;
      }
      glm::vec3 lo(1e9f), hi(-1e9f);
      for (int k = 0; k < c.pieces; ++k) {
        const gles::MeshData& m = pieces[static_cast<size_t>(k)];
        ASSERT_GT(m.TriangleCount(), 20u);
        EXPECT_EQ(InwardTriangles(m), 0) << "piece " << k;
        // Each piece stays inside its own slab (decorations on top may lean a little beyond).
        const float slab = c.size.z / static_cast<float>(c.pieces);
        const float z0 = -c.size.z * 0.5f + slab * static_cast<float>(k);
        const float zLo = m.BoundsMin().z, zHi = m.BoundsMax().z;
        const bool decorated =
            k == c.pieces / 2 &&
            (c.shape == FruitShape::Cone || c.shape == FruitShape::Cylinder || c.shape == FruitShape::Pear);
        if (!decorated) {
          EXPECT_GE(zLo, z0 - 1e-3f) << "piece " << k;
          EXPECT_LE(zHi, z0 + slab + 1e-3f) << "piece " << k;
        }
        // Cut faces exactly where another piece was: behind unless first, ahead unless last.
        EXPECT_EQ(CutFaceVertices(m, -1.0f) > 20, cutFaces && k > 0) << "piece " << k;
        EXPECT_EQ(CutFaceVertices(m, 1.0f) > 20, cutFaces && k < c.pieces - 1) << "piece " << k;
        lo = glm::min(lo, m.BoundsMin());
        hi = glm::max(hi, m.BoundsMax());
      }
      // Together they are the fruit: its bottom on the root, about its size.
      EXPECT_NEAR(lo.y, 0.0f, c.size.y * 0.08f);
      EXPECT_NEAR(hi.x - lo.x, c.size.x, c.size.x * 0.25f);
      EXPECT_GE(hi.y - lo.y, c.size.y * 0.75f);
      EXPECT_LE(hi.y - lo.y, c.size.y * 1.5f);
    }
  }
}

TEST(KnifeMesh, EveryShapeInBothHandsWholeAndBroken) {
  for (KnifeShape shape : {KnifeShape::Chef, KnifeShape::Cleaver, KnifeShape::Santoku, KnifeShape::Dagger,
                           KnifeShape::Bread, KnifeShape::Machete}) {
    SCOPED_TRACE(std::string(KnifeShapeName(shape)));
    KnifeSkin skin("Test");
    skin.shape = shape;
    const gles::MeshData right = gles::BuildKnifeMesh(KnifeLook(skin), {false, false});
    const gles::MeshData left = gles::BuildKnifeMesh(KnifeLook(skin), {false, true});
    const gles::MeshData broken = gles::BuildKnifeMesh(KnifeLook(skin), {true, false});
    for (const gles::MeshData* m : {&right, &left, &broken}) EXPECT_EQ(InwardTriangles(*m), 0);
    // The blade reaches across the lane from the handle side; the left hand is the mirror image.
    EXPECT_LT(right.BoundsMin().x, -0.2f);
    EXPECT_GT(right.BoundsMax().x, 0.5f);
    EXPECT_NEAR(left.BoundsMin().x, -right.BoundsMax().x, 1e-4f);
    EXPECT_NEAR(left.BoundsMax().x, -right.BoundsMin().x, 1e-4f);
    // Snapped off: the handle is all there, the blade is much shorter.
    EXPECT_NEAR(broken.BoundsMax().x, right.BoundsMax().x, 1e-4f);
    EXPECT_GT(broken.BoundsMin().x, right.BoundsMin().x + 0.2f);
    // It hangs below its origin far enough to chop into a fruit on the track.
    EXPECT_LT(right.BoundsMin().y, -0.08f);
  }
}

TEST(PropMeshes, WoundOutwardsAndTheSizeOfTheirVolumes) {
  const gles::MeshData board = gles::BuildBoardMesh(PropLook(engine::ModelKind::Board).size);
  const gles::MeshData metal = gles::BuildMetalMesh(PropLook(engine::ModelKind::Metal).size);
  const gles::MeshData finish = gles::BuildFinishMesh(PropLook(engine::ModelKind::Finish).size);
  const gles::MeshData track = gles::BuildTrackSegmentMesh(PropLook(engine::ModelKind::TrackSegment).size);
  for (const gles::MeshData* m : {&board, &metal, &finish, &track}) EXPECT_EQ(InwardTriangles(*m), 0);
  // Obstacles stand on their origin and fill their volumes, so what the knife meets is what shows.
  EXPECT_NEAR(board.BoundsMin().y, 0.0f, 1e-4f);
  EXPECT_NEAR(board.BoundsMax().y, LevelLayout::kDeskSize.y, 0.01f);
  EXPECT_NEAR(board.BoundsMax().x - board.BoundsMin().x, LevelLayout::kDeskSize.x, 0.01f);
  EXPECT_NEAR(metal.BoundsMax().y, LevelLayout::kMetalSize.y, 0.05f);
  EXPECT_NEAR(metal.BoundsMax().x - metal.BoundsMin().x, LevelLayout::kMetalSize.x, 0.01f);
  // The finish band lies on the track (its object is laid at half its height) and covers both lanes.
  EXPECT_NEAR(finish.BoundsMin().y, -LevelLayout::kFinishSize.y * 0.5f, 1e-4f);
  EXPECT_GE(finish.BoundsMax().x, 2.0f * GameLayout::kLaneX);
  // A segment: the top at 0, its full length, starting kTrackBehind behind its origin.
  EXPECT_NEAR(track.BoundsMax().y, 0.0f, 1e-5f);
  EXPECT_NEAR(track.BoundsMin().z, -gles::kTrackBehind, 1e-4f);
  EXPECT_NEAR(track.BoundsMax().z - track.BoundsMin().z, GameLayout::kSegmentSize.z, 1e-4f);
}
