// The models' descriptions: fruit bodies by their catalogue shape, blade outlines by knife shape.
#include "game/view/model_looks.h"

#include "game/core/game_layout.h"
#include "game/level/level_layout.h"
#include "game/level/sliceable_data.h"

namespace {

engine::FruitBody BodyOf(FruitShape shape) {
  // With no default case, a compiler that checks enum switches can point out a shape added later
  // but not mapped here.
  switch (shape) {
    case FruitShape::Sphere:
      return engine::FruitBody::Sphere;
    case FruitShape::Ellipsoid:
      return engine::FruitBody::Ellipsoid;
    case FruitShape::Banana:
      return engine::FruitBody::Banana;
    case FruitShape::Pear:
      return engine::FruitBody::Pear;
    case FruitShape::Cone:
      return engine::FruitBody::Cone;
    case FruitShape::Cylinder:
      return engine::FruitBody::Cylinder;
  }
  // Reached only by a value outside the listed shapes, which is then drawn as a sphere.
  return engine::FruitBody::Sphere;
}

}  // namespace

// Copies plain values, so the description holds no reference to the fruit's data.
engine::FruitMeshDesc FruitLook(const SliceableData& fruit) {
  engine::FruitMeshDesc d;
  d.body = BodyOf(fruit.shape);
  d.size = fruit.size;
  d.pieces = fruit.pieces;
  d.bodyColor = fruit.bodyColor;
  d.juiceA = fruit.colorA;
  d.juiceB = fruit.colorB;
  return d;
}

// Each case sets only what its shape needs; a field left out keeps the BladeProfile default, as
// the cleaver's tip does. Heights share one axis with the spine above the edge, so the chef's
// blade, from 0.045 down to -0.175, is 0.22 high.
engine::BladeProfile BladeOf(KnifeShape shape) {
  engine::BladeProfile p;
  switch (shape) {
    case KnifeShape::Chef:
      p.length = 0.72f, p.spine = 0.045f, p.spineSlope = -0.015f, p.edge = -0.175f, p.edgeSlope = 0.03f;
      p.tipFrom = 0.5f, p.tipY = 0.02f, p.spineEase = 3.0f, p.edgeEase = 1.7f;
      break;
    case KnifeShape::Cleaver:
      p.length = 0.56f, p.spine = 0.05f, p.edge = -0.25f, p.edgeSlope = 0.012f;
      break;
    case KnifeShape::Santoku:
      p.length = 0.64f, p.spine = 0.045f, p.edge = -0.185f, p.edgeSlope = 0.01f;
      // The tip lies low, 0.02 above the edge and 0.21 below the spine; the chef's lies high,
      // 0.025 below its spine.
      p.tipFrom = 0.58f, p.tipY = -0.165f, p.spineEase = 1.8f, p.edgeEase = 4.0f;
      break;
    case KnifeShape::Dagger:
      p.length = 0.52f, p.spine = 0.008f, p.edge = -0.112f;
      // The tip is at half height, (0.008 - 0.112) / 2 = -0.052, and both eases are equal, so
      // spine and edge close in alike.
      p.tipFrom = 0.0f, p.tipY = -0.052f, p.spineEase = 1.25f, p.edgeEase = 1.25f;
      break;
    case KnifeShape::Bread:
      p.length = 0.8f, p.spine = 0.035f, p.edge = -0.115f;
      p.tipFrom = 0.9f, p.tipY = -0.03f, p.spineEase = 1.6f, p.edgeEase = 0.7f, p.serration = 0.012f;
      p.stations = 160;  // the teeth are part of the outline
      break;
    case KnifeShape::Machete:
      p.length = 0.86f, p.spine = 0.04f, p.spineSlope = -0.02f, p.edge = -0.13f, p.edgeSlope = -0.05f;
      p.tipFrom = 0.8f, p.tipY = 0.0f, p.spineEase = 2.2f, p.edgeEase = 0.75f;
      break;
  }
  return p;
}

engine::KnifeMeshDesc KnifeLook(const KnifeSkin& skin) {
  engine::KnifeMeshDesc d;
  d.blade = BladeOf(skin.shape);
  d.bladeColor = skin.bladeColor;
  d.handleColor = skin.handleColor;
  // A dagger's handle sits in line with its blade's middle, behind a crossguard.
  d.crossguard = skin.shape == KnifeShape::Dagger;
  // The same -0.052 as the tip of the dagger in BladeOf: if its spine or edge changes, this has to
  // change too, or the handle leaves the blade's middle line.
  d.handleY = skin.shape == KnifeShape::Dagger ? -0.052f : 0.0f;
  return d;
}

// Desk and metal sizes come from the constants that GameView also uses for their shadows, so a
// mesh and its shadow change together.
engine::ModelDesc PropLook(engine::ModelKind kind) {
  engine::ModelDesc d;
  d.kind = kind;
  switch (kind) {
    case engine::ModelKind::Board:
      d.size = LevelLayout::kDeskSize;
      break;
    case engine::ModelKind::Metal:
      d.size = LevelLayout::kMetalSize;
      break;
    case engine::ModelKind::Finish:
      d.size = LevelLayout::kFinishSize;
      break;
    case engine::ModelKind::TrackSegment:
      d.size = GameLayout::kSegmentSize;
      break;
    case engine::ModelKind::Fruit:
    case engine::ModelKind::Knife:
      // Only the kind is set for these two; the size keeps its default.
      break;  // described by FruitLook and KnifeLook
  }
  return d;
}
