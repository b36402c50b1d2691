/*
 * Turns skeleton data and an animation time into bone matrices, and those into points and texture
 * coordinates to draw. setToSetup comes first, since it sizes the vectors that the other methods
 * index without checks. For a frame, apply writes the keyed local values, updateWorld builds world
 * matrices from them, and vertices reads those matrices with the slot's attachment and deform.
 * resetKeyedBy undoes what one animation keys and leaves the rest of the pose alone. attachmentUVs
 * needs no pose, but gives its pairs in the order vertices gives its points.
 */
#include "engine/skeleton/SkeletonPose.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

constexpr double kRadians = 3.14159265358979323846 / 180.0;

// In double: a quarter turn then leaves nothing a float can see.
float cosDeg(float degrees) { return static_cast<float>(std::cos(degrees * kRadians)); }
float sinDeg(float degrees) { return static_cast<float>(std::sin(degrees * kRadians)); }

// Restores only the fields the property drives, so what another timeline set on the same bone
// stays.
void resetBone(const BoneData& setup, BonePose& b, BoneProperty p) {
    switch (p) {
        case BoneProperty::Rotate: b.rotation = setup.rotation; break;
        case BoneProperty::Translate: b.x = setup.x, b.y = setup.y; break;
        case BoneProperty::TranslateX: b.x = setup.x; break;
        case BoneProperty::TranslateY: b.y = setup.y; break;
        case BoneProperty::Scale: b.scaleX = setup.scaleX, b.scaleY = setup.scaleY; break;
        case BoneProperty::ScaleX: b.scaleX = setup.scaleX; break;
        case BoneProperty::ScaleY: b.scaleY = setup.scaleY; break;
        case BoneProperty::Shear: b.shearX = setup.shearX, b.shearY = setup.shearY; break;
        case BoneProperty::ShearX: b.shearX = setup.shearX; break;
        case BoneProperty::ShearY: b.shearY = setup.shearY; break;
    }
}

// Rgb leaves alpha alone and Alpha leaves the colour alone, so separate timelines can drive the
// two parts of one slot.
void resetColor(const SlotData& setup, SlotPose& s, ColorTimeline::Channels channels) {
    if (channels != ColorTimeline::Channels::Alpha)
        s.color.r = setup.color.r, s.color.g = setup.color.g, s.color.b = setup.color.b;
    if (channels != ColorTimeline::Channels::Rgb) s.color.a = setup.color.a;
}

// The index of the last of `times` at or before `time`; -1 before the first.
int keyAt(const std::vector<float>& times, float time) {
    // Times must ascend. With equal times the last one wins: for 0, 1, 1, 2 at time 1 the result
    // is 2.
    return static_cast<int>(std::upper_bound(times.begin(), times.end(), time) - times.begin()) - 1;
}

int keyAt(const std::vector<Key>& keys, float time) {
    const auto it = std::upper_bound(keys.begin(), keys.end(), time,
                                     [](float t, const Key& k) { return t < k.time; });
    return static_cast<int>(it - keys.begin()) - 1;
}

// The values at `time` between key i and the next; `shortWay` wraps a change
// of angle into -180..180.
void valuesAt(const std::vector<Key>& keys, int i, float time, int channels, bool shortWay, float* out) {
    // i must be a real index; callers deal with -1 themselves.
    const Key& k = keys[static_cast<std::size_t>(i)];
    // After the last key its values hold, with no looping here.
    if (static_cast<std::size_t>(i) + 1 == keys.size()) {
        std::copy(k.values, k.values + channels, out);
        return;
    }
    const Key& next = keys[static_cast<std::size_t>(i) + 1];
    const float span = next.time - k.time;
    // Two keys at one time would divide by zero; the later one is taken instead.
    const float x = span > 0 ? std::clamp((time - k.time) / span, 0.0f, 1.0f) : 1.0f;
    for (int ch = 0; ch < channels; ++ch) {
        float change = next.values[ch] - k.values[ch];
        // Takes off whole turns: a change of 350 becomes -10, and -190 becomes 170. Exactly 180
        // becomes -180.
        if (shortWay) change -= 360.0f * std::floor((change + 180.0f) / 360.0f);
        // The curve comes from the earlier key, one per channel, so x and y may ease differently.
        out[ch] = k.values[ch] + change * k.curves[ch].at(x);
    }
}

int channelsOf(BoneProperty p) {
    return p == BoneProperty::Translate || p == BoneProperty::Scale || p == BoneProperty::Shear ? 2 : 1;
}

}  // namespace

// Sets local values only: the world matrices are stale until updateWorld runs.
void SkeletonPose::setToSetup(const SkeletonData& data) {
    bones.resize(data.bones.size());
    for (std::size_t i = 0; i < bones.size(); ++i) {
        const BoneData& s = data.bones[i];
        BonePose& b = bones[i];
        b.x = s.x, b.y = s.y, b.rotation = s.rotation, b.scaleX = s.scaleX, b.scaleY = s.scaleY;
        b.shearX = s.shearX, b.shearY = s.shearY;
    }
    slots.resize(data.slots.size());
    drawOrder.resize(data.slots.size());
    for (std::size_t i = 0; i < slots.size(); ++i) {
        const SlotData& s = data.slots[i];
        SlotPose& p = slots[i];
        p.name = s.name;
        p.bone = data.bones[static_cast<std::size_t>(s.bone)].name;
        p.color = s.color;
        // No name and a name the skin lacks both give -1, which draws nothing.
        p.attachment = s.attachment.empty() ? -1 : data.findAttachment(static_cast<int>(i), s.attachment);
        p.deformFor = -1;
        p.deform.clear();
        // The set-up draw order is simply the slots' own order.
        drawOrder[i] = static_cast<int>(i);
    }
}

// Puts back to set-up just what this animation has timelines for, so its last values do not linger
// under one that does not key them. The pose must already be sized by setToSetup for the same
// data.
void SkeletonPose::resetKeyedBy(const SkeletonData& data, const AnimationData& animation) {
    for (const BoneTimeline& t : animation.bones)
        resetBone(data.bones[static_cast<std::size_t>(t.bone)], bones[static_cast<std::size_t>(t.bone)], t.property);
    for (const ColorTimeline& t : animation.colors)
        resetColor(data.slots[static_cast<std::size_t>(t.slot)], slots[static_cast<std::size_t>(t.slot)], t.channels);
    for (const AttachmentTimeline& t : animation.attachments) {
        const SlotData& s = data.slots[static_cast<std::size_t>(t.slot)];
        slots[static_cast<std::size_t>(t.slot)].attachment = s.attachment.empty() ? -1 : data.findAttachment(t.slot, s.attachment);
    }
    for (const DeformTimeline& t : animation.deforms) {
        slots[static_cast<std::size_t>(t.slot)].deformFor = -1;
        slots[static_cast<std::size_t>(t.slot)].deform.clear();
    }
    if (!animation.drawOrder.empty())
        for (std::size_t i = 0; i < drawOrder.size(); ++i) drawOrder[i] = static_cast<int>(i);
}

// Values are worked out from the set-up pose, not from the current one, so applying the same time
// twice gives the same pose and time may jump either way. Whatever the animation has no timeline
// for keeps its value. Before a timeline's first key its target takes the set-up value. Call
// updateWorld afterwards, as the matrices are not touched here.
void SkeletonPose::apply(const SkeletonData& data, const AnimationData& animation, float time) {
    for (const BoneTimeline& t : animation.bones) {
        const BoneData& setup = data.bones[static_cast<std::size_t>(t.bone)];
        BonePose& b = bones[static_cast<std::size_t>(t.bone)];
        const int i = keyAt(t.keys, time);
        if (i < 0) {
            resetBone(setup, b, t.property);
            continue;
        }
        float v[2] = {};
        // Only angles wrap; a translation of 350 must stay 350.
        const bool shortWay = t.property == BoneProperty::Rotate && data.rotateShortWay;
        valuesAt(t.keys, i, time, channelsOf(t.property), shortWay, v);
        // Keys are relative to the set-up pose: rotation, place and shear add, scale multiplies. A
        // set-up rotation of 30 with a key of 15 gives 45; a set-up scale of 2 with a key of 0.5
        // gives 1.
        switch (t.property) {
            case BoneProperty::Rotate: b.rotation = setup.rotation + v[0]; break;
            case BoneProperty::Translate: b.x = setup.x + v[0], b.y = setup.y + v[1]; break;
            case BoneProperty::TranslateX: b.x = setup.x + v[0]; break;
            // A single-axis timeline has its one number in v[0], for y as well.
            case BoneProperty::TranslateY: b.y = setup.y + v[0]; break;
            case BoneProperty::Scale: b.scaleX = setup.scaleX * v[0], b.scaleY = setup.scaleY * v[1]; break;
            case BoneProperty::ScaleX: b.scaleX = setup.scaleX * v[0]; break;
            case BoneProperty::ScaleY: b.scaleY = setup.scaleY * v[0]; break;
            case BoneProperty::Shear: b.shearX = setup.shearX + v[0], b.shearY = setup.shearY + v[1]; break;
            case BoneProperty::ShearX: b.shearX = setup.shearX + v[0]; break;
            case BoneProperty::ShearY: b.shearY = setup.shearY + v[0]; break;
        }
    }
    for (const ColorTimeline& t : animation.colors) {
        SlotPose& s = slots[static_cast<std::size_t>(t.slot)];
        const int i = keyAt(t.keys, time);
        if (i < 0) {
            resetColor(data.slots[static_cast<std::size_t>(t.slot)], s, t.channels);
            continue;
        }
        float v[4] = {};
        // Unlike bone keys, colour keys replace the set-up colour and are not combined with it.
        switch (t.channels) {
            case ColorTimeline::Channels::Rgba:
                valuesAt(t.keys, i, time, 4, false, v);
                s.color = {v[0], v[1], v[2], v[3]};
                break;
            case ColorTimeline::Channels::Rgb:
                valuesAt(t.keys, i, time, 3, false, v);
                s.color.r = v[0], s.color.g = v[1], s.color.b = v[2];
                break;
            case ColorTimeline::Channels::Alpha:
                valuesAt(t.keys, i, time, 1, false, v);
                s.color.a = v[0];
                break;
        }
    }
    for (const AttachmentTimeline& t : animation.attachments) {
        // Names cannot be blended, so the last key reached holds until the next.
        const int i = keyAt(t.times, time);
        const std::string& name = i < 0 ? data.slots[static_cast<std::size_t>(t.slot)].attachment
                                        : t.names[static_cast<std::size_t>(i)];
        slots[static_cast<std::size_t>(t.slot)].attachment = name.empty() ? -1 : data.findAttachment(t.slot, name);
    }
    for (const DeformTimeline& t : animation.deforms) {
        SlotPose& s = slots[static_cast<std::size_t>(t.slot)];
        const int i = keyAt(t.times, time);
        if (i < 0) {
            s.deformFor = -1;
            s.deform.clear();
            continue;
        }
        const auto& from = t.offsets[static_cast<std::size_t>(i)];
        // Records which attachment the offsets belong to; vertices ignores them while the slot
        // shows a mesh with another deformSource.
        s.deformFor = t.attachment;
        s.deform = from;
        // At the last key the copied offsets stand as they are, and there is no next key to read.
        if (static_cast<std::size_t>(i) + 1 == t.times.size()) continue;
        const float span = t.times[static_cast<std::size_t>(i) + 1] - t.times[static_cast<std::size_t>(i)];
        const float f = t.curves[static_cast<std::size_t>(i)].at(
            span > 0 ? std::clamp((time - t.times[static_cast<std::size_t>(i)]) / span, 0.0f, 1.0f) : 1.0f);
        const auto& to = t.offsets[static_cast<std::size_t>(i) + 1];
        // Moves each offset part of the way to the next key's: from 2 to 6 at f 0.25 gives 3. The
        // next key must have at least as many offsets as this one.
        for (std::size_t k = 0; k < s.deform.size(); ++k) s.deform[k] += (to[k] - from[k]) * f;
    }
    for (const DrawOrderTimeline& t : animation.drawOrder) {
        const int i = keyAt(t.times, time);
        // Null before the first key; that and an empty order both mean the set-up order. A given
        // order must cover every slot.
        const std::vector<int>* order = i < 0 ? nullptr : &t.orders[static_cast<std::size_t>(i)];
        for (std::size_t k = 0; k < drawOrder.size(); ++k)
            drawOrder[k] = order && !order->empty() ? (*order)[k] : static_cast<int>(k);
    }
}

// Goes through the bones once, in order. This works because parents come before their children, so
// a parent's matrix is already this frame's when a child reads it.
void SkeletonPose::updateWorld(const SkeletonData& data) {
    for (std::size_t i = 0; i < bones.size(); ++i) {
        BonePose& b = bones[i];
        // The x axis points along rotation + shearX, the y axis a quarter turn further plus
        // shearY. (la, lc) is the scaled x axis and (lb, ld) the scaled y axis: rotation 90 with
        // scale 1 and no shear gives (0, 1) and (-1, 0).
        const float rx = b.rotation + b.shearX, ry = b.rotation + 90 + b.shearY;
        const float la = cosDeg(rx) * b.scaleX, lb = cosDeg(ry) * b.scaleY;
        const float lc = sinDeg(rx) * b.scaleX, ld = sinDeg(ry) * b.scaleY;
        const int parent = data.bones[i].parent;
        // A root has nothing to inherit: its local values are its world values.
        if (parent < 0) {
            b.a = la, b.b = lb, b.c = lc, b.d = ld, b.worldX = b.x, b.worldY = b.y;
            continue;
        }
        const BonePose& p = bones[static_cast<std::size_t>(parent)];
        // The bone's origin goes through the parent's whole matrix; the inherit mode below affects
        // only its axes.
        b.worldX = p.a * b.x + p.b * b.y + p.worldX;
        b.worldY = p.c * b.x + p.d * b.y + p.worldY;
        // The part of the parent's matrix the bone takes on.
        float pa = p.a, pb = p.b, pc = p.c, pd = p.d;
        // s is the length of the parent's x axis; a negative det means the parent is mirrored.
        const float s = std::hypot(pa, pc), det = pa * pd - pb * pc;
        switch (data.bones[i].inherit) {
            case Inherit::Normal:
                break;
            case Inherit::OnlyTranslation:
                pa = 1, pb = 0, pc = 0, pd = 1;
                break;
            case Inherit::NoRotationOrReflection:
                // The parent's matrix turned back by its rotation, its reflection dropped:
                // its scale and shear remain.
                if (s > 1e-6f) {
                    // Lays the x axis along (s, 0) and keeps the y axis's lean and its height
                    // without sign. A parent turned by 90 with scales 2 and 3 has axes (0, 2) and
                    // (-3, 0), so s is 2, b2 is 0 and d is 3: the scales without the turn.
                    const float a = s, b2 = (p.a * p.b + p.c * p.d) / s, d = std::fabs(det) / s;
                    pa = a, pb = b2, pc = 0, pd = d;
                } else {
                    // With the x axis shrunk to nothing there is no angle to take back and s
                    // cannot divide, so only the y axis's length is kept.
                    pa = 0, pb = 0, pc = 0, pd = std::hypot(p.b, p.d);
                }
                break;
            case Inherit::NoScale:
            case Inherit::NoScaleOrReflection: {
                // The parent's rotation alone (with its reflection for noScale).
                const float ca = s > 1e-6f ? p.a / s : 1, sa = s > 1e-6f ? p.c / s : 0;
                const float flip = data.bones[i].inherit == Inherit::NoScale && det < 0 ? -1.0f : 1.0f;
                // The y axis is built square to the x axis, so the parent's shear goes along with
                // its scale.
                pa = ca, pb = -sa * flip, pc = sa, pd = ca * flip;
                break;
            }
        }
        // Parent part times local matrix, in that order: the bone's own turn and scale act first.
        b.a = pa * la + pb * lc, b.b = pa * lb + pb * ld;
        b.c = pc * la + pd * lc, b.d = pc * lb + pd * ld;
    }
}

// Fills `out` with world x, y pairs, and returns false with `out` empty when there is nothing to
// draw. Run updateWorld first, as the points come from the bones' world matrices.
bool SkeletonPose::vertices(const SkeletonData& data, const Atlas& atlas, int slot, std::vector<float>& out) const {
    out.clear();
    const SlotPose& s = slots[static_cast<std::size_t>(slot)];
    if (s.attachment < 0) return false;
    const AttachmentData& a = data.attachments[static_cast<std::size_t>(s.attachment)];
    const BonePose& bone = bones[static_cast<std::size_t>(data.slots[static_cast<std::size_t>(slot)].bone)];
    const auto toWorld = [&out](const BonePose& b, float x, float y) {
        out.push_back(b.a * x + b.b * y + b.worldX);
        out.push_back(b.c * x + b.d * y + b.worldY);
    };
    if (a.type == AttachmentData::Type::Region) {
        const AtlasRegion& r = atlas.regions[static_cast<std::size_t>(a.region)];
        // A stripped picture covers only its part of the attachment's rectangle.
        const float sx = r.origWidth > 0 ? a.width / static_cast<float>(r.origWidth) : 0;
        const float sy = r.origHeight > 0 ? a.height / static_cast<float>(r.origHeight) : 0;
        // The offset is in orig pixels and is scaled to the attachment's size. With a width of
        // 100, orig 50, offset 5 and stripped width 30, sx is 2, left is -50 + 10 = -40 and right
        // is 20.
        const float left = -a.width / 2 + static_cast<float>(r.offsetX) * sx;
        const float bottom = -a.height / 2 + static_cast<float>(r.offsetY) * sy;
        const float right = left + static_cast<float>(r.width) * sx, top = bottom + static_cast<float>(r.height) * sy;
        const float cs = cosDeg(a.rotation), sn = sinDeg(a.rotation);
        // Bottom left, bottom right, top right, top left: attachmentUVs must keep the same order,
        // or the picture lands on the wrong corners.
        const float corners[4][2] = {{left, bottom}, {right, bottom}, {right, top}, {left, top}};
        for (const auto& c : corners) {
            const float x = c[0] * a.scaleX, y = c[1] * a.scaleY;
            // Scales about the attachment's centre, then turns, then shifts, all in the bone's
            // space before the bone's matrix applies.
            toWorld(bone, a.x + cs * x - sn * y, a.y + sn * x + cs * y);
        }
        return true;
    }
    if (a.type != AttachmentData::Type::Mesh || a.vertexCount == 0) return false;
    // Offsets count only for the mesh they were keyed for, or one linked to it through
    // deformSource. After a change of attachment, offsets of another mesh could have a different
    // length.
    const bool deformed = s.deformFor >= 0 && s.deformFor == a.deformSource;
    const float* deform = deformed ? s.deform.data() : nullptr;
    if (!a.weighted) {
        for (int v = 0; v < a.vertexCount; ++v) {
            float x = a.vertices[static_cast<std::size_t>(v) * 2], y = a.vertices[static_cast<std::size_t>(v) * 2 + 1];
            // One offset per coordinate, added in the bone's space before the matrix turns and
            // scales it.
            if (deform) x += deform[v * 2], y += deform[v * 2 + 1];
            toWorld(bone, x, y);
        }
        return true;
    }
    // Two cursors run through the weighted data: k steps over counts and bone indices, group over
    // (x, y, weight) triples. With bones {2, 0, 3, 1, 4}, vertex 0 blends bones 0 and 3 from
    // groups 0 and 1, and vertex 1 takes bone 4 from group 2. Neither cursor restarts for a new
    // vertex.
    std::size_t k = 0, group = 0;
    for (int v = 0; v < a.vertexCount; ++v) {
        const int n = a.bones[k++];
        float wx = 0, wy = 0;
        for (int g = 0; g < n; ++g, ++group) {
            const BonePose& b = bones[static_cast<std::size_t>(a.bones[k++])];
            float x = a.vertices[group * 3], y = a.vertices[group * 3 + 1];
            const float w = a.vertices[group * 3 + 2];
            // A weighted mesh has an offset pair per bone influence, not per vertex, so group
            // indexes it.
            if (deform) x += deform[group * 2], y += deform[group * 2 + 1];
            // Each bone places the point by its own matrix, and the weights mix the results.
            // Weights are used as given, so they must add up to 1 for the point to stay in place.
            wx += (b.a * x + b.b * y + b.worldX) * w;
            wy += (b.c * x + b.d * y + b.worldY) * w;
        }
        out.push_back(wx);
        out.push_back(wy);
    }
    return true;
}

// Gives coordinates in texels of the loaded texture, not in 0..1, with v upwards. Without a region
// `out` stays empty.
void attachmentUVs(const AttachmentData& attachment, const Atlas& atlas, int textureWidth, int textureHeight,
                   std::vector<float>& out) {
    out.clear();
    if (attachment.region < 0) return;
    const AtlasRegion& r = atlas.regions[static_cast<std::size_t>(attachment.region)];
    const AtlasPage& page = atlas.pages[static_cast<std::size_t>(r.page)];
    // Page pixels (y down) to the picture's texels (y up); a page picture of
    // another size than the atlas says is stretched to it.
    const float pw = page.width > 0 ? static_cast<float>(page.width) : static_cast<float>(textureWidth);
    const float ph = page.height > 0 ? static_cast<float>(page.height) : static_cast<float>(textureHeight);
    // A page listed as 1024 wide with a texture of 512 gives kx 0.5, so pixel 200 becomes texel
    // 100.
    const float kx = static_cast<float>(textureWidth) / pw, ky = static_cast<float>(textureHeight) / ph;
    const float w = static_cast<float>(r.width), h = static_cast<float>(r.height);
    const float x = static_cast<float>(r.x), y = static_cast<float>(r.y);
    // (u, v) over the picture as drawn, v down, to the page: a turned picture
    // lies h wide and w high, its bottom left at the area's bottom right.
    const auto put = [&](float u, float v) {
        // A turned region at (10, 20), 30 wide and 50 high, covers x 10 to 60 and y 20 to 50. Its
        // bottom left (0, 1) goes to (60, 50), and its top right (1, 0) to (10, 20).
        const float px = r.rotated ? x + v * h : x + u * w;
        const float py = r.rotated ? y + w - u * w : y + v * h;  // page rows, down
        out.push_back(px * kx);
        // Flips the rows in page units before scaling, so page row 0 becomes the texture's top
        // edge.
        out.push_back((ph - py) * ky);
    };
    if (attachment.type == AttachmentData::Type::Region) {
        // v runs down, so v 1 is the bottom: these are the corners in the order vertices gives
        // them.
        put(0, 1), put(1, 1), put(1, 0), put(0, 0);
        return;
    }
    // Stopping at i + 1 leaves out a last number without a partner.
    for (std::size_t i = 0; i + 1 < attachment.uvs.size(); i += 2) put(attachment.uvs[i], attachment.uvs[i + 1]);
}

}  // namespace engine
