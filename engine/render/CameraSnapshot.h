#pragma once

// A camera's picture drawn on the CPU, so a headless run can keep one. It draws the
// meshes of enabled renderers on active objects of the camera's culling mask and, for
// models that draw nothing (no enabled renderer anywhere from their topmost parent
// down), their colliders: boxes, spheres, capsules and meshes (triggers and terrains
// are invisible volumes and stay out; a drawn model's colliders sit inside its meshes). Each face is
// flat-shaded by one light fixed over the camera's upper left shoulder, in its material's base colour (grey
// without a material), opaque and depth-tested, on the camera's background colour. No textures, text, shadows
// or transparency: a picture that shows what a scene holds and where, not how the finished game would look.

namespace tarn::engine {

class Camera;
class Texture2D;

// What one snapshot drew.
struct SnapshotStats {
  int objects = 0;    // renderers and collider shapes drawn
  int triangles = 0;  // triangles that reached the rasteriser (after clipping)
};

// Draws what `camera` sees into `target`, at the target's size and aspect (a render
// texture's, not the screen's), writes every pixel and applies the texture.
SnapshotStats RenderSnapshot(const Camera& camera, Texture2D& target);

}  // namespace tarn::engine
