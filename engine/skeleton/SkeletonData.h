#pragma once
// A skeleton as its file describes it: bones in parent-first order, slots in
// set-up draw order, the default skin's attachments, and the animations'
// timelines. Read once (SkeletonReader), shared by every pose of it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Color.h"

namespace engine {

// How a bone takes its parent's transform.
enum class Inherit { Normal, OnlyTranslation, NoRotationOrReflection, NoScale, NoScaleOrReflection };

enum class SlotBlend { Normal, Additive, Multiply, Screen };

struct BoneData {
    std::string name;
    int parent = -1;
    float length = 0, x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, shearX = 0, shearY = 0;
    Inherit inherit = Inherit::Normal;
};

struct SlotData {
    std::string name;
    int bone = 0;
    Color4F color{1, 1, 1, 1};
    std::string attachment;  // the set-up attachment's name, "" for none
    SlotBlend blend = SlotBlend::Normal;
};

struct AttachmentData {
    enum class Type { Region, Mesh, Other } type = Type::Region;
    std::string name;
    Color4F color{1, 1, 1, 1};
    int region = -1;  // the atlas region (Region and Mesh)
    // Region: a rectangle centred on (x, y) in its bone's space.
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, width = 0, height = 0;
    // Mesh: uvs over its region (v down), triangles, and vertices: plain x, y
    // pairs, or for a weighted mesh per vertex a count n, then n bone indices
    // in `bones` and n (x, y, weight) in `vertices`.
    std::vector<float> uvs;
    std::vector<std::uint16_t> triangles;
    std::vector<float> vertices;
    std::vector<int> bones;  // weighted only: per vertex its count then its bones
    bool weighted = false;
    int vertexCount = 0;
    int deformSource = -1;  // the attachment whose deform keys move this one (itself, or a linked mesh's parent)
};

// The fraction of a change reached at a fraction of the time between two keys.
struct Curve {
    enum class Kind : std::uint8_t { Linear, Stepped, Bezier } kind = Kind::Linear;
    float cx1 = 0, cy1 = 0, cx2 = 1, cy2 = 1;
    float at(float x) const;
};

// A key of up to four values (angle; x, y; r, g, b, a), with the curve of each
// value to the next key.
struct Key {
    float time = 0;
    float values[4] = {};
    Curve curves[4];
};

enum class BoneProperty { Rotate, Translate, TranslateX, TranslateY, Scale, ScaleX, ScaleY, Shear, ShearX, ShearY };

struct BoneTimeline {
    int bone = 0;
    BoneProperty property = BoneProperty::Rotate;
    std::vector<Key> keys;
};

struct ColorTimeline {
    int slot = 0;
    enum class Channels { Rgba, Rgb, Alpha } channels = Channels::Rgba;
    std::vector<Key> keys;
};

struct AttachmentTimeline {
    int slot = 0;
    std::vector<float> times;
    std::vector<std::string> names;  // "" for none
};

struct DrawOrderTimeline {
    std::vector<float> times;
    std::vector<std::vector<int>> orders;  // slot indices in drawing order; empty: the set-up order
};

struct DeformTimeline {
    int slot = 0;
    int attachment = 0;
    std::vector<float> times;
    std::vector<std::vector<float>> offsets;  // added to the set-up vertex numbers
    std::vector<Curve> curves;
};

struct AnimationData {
    std::string name;
    float duration = 0;
    std::vector<BoneTimeline> bones;
    std::vector<ColorTimeline> colors;
    std::vector<AttachmentTimeline> attachments;
    std::vector<DeformTimeline> deforms;
    std::vector<DrawOrderTimeline> drawOrder;  // at most one
};

struct SkeletonData {
    std::string version;  // "3.8.99"; "" when not given
    bool rotateShortWay = true;  // 3.x and older turn the short way between two angles; 4.x as keyed
    std::vector<BoneData> bones;
    std::vector<SlotData> slots;
    std::vector<AttachmentData> attachments;
    // The default skin: per slot, attachment name -> index in `attachments`.
    std::vector<std::unordered_map<std::string, int>> skin;
    std::vector<AnimationData> animations;  // in the file's order
    std::unordered_map<std::string, std::size_t> animationIndex;
    std::unordered_map<std::string, int> boneIndex, slotIndex;

    int findAttachment(int slot, const std::string& name) const;  // -1 when absent
    const AnimationData* findAnimation(const std::string& name) const;
};

}  // namespace engine
