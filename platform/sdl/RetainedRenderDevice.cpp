// Recording, comparing and redrawing the window's frames.
#include "platform/sdl/RetainedRenderDevice.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/sdl/SdlRenderDevice.h"

namespace tamago {

namespace {

// Holds back a frame's clears, clips and draws, then at present() or readPixels() works out how
// little of it must reach the inner device. submit() decides this by walking the recorded frame
// and the shown one in step, and replay() carries it out, either whole or cut to one rectangle.
// present() then swaps the two frames, so the recording just finished becomes the reference for
// the next comparison. A picture no shared pointer owns switches the frame to direct_, and from
// there until present() the drawing calls go straight through.
bool empty(const RectF& r) {
    return r.w <= 0 || r.h <= 0;
}

// An empty side is ignored rather than merged. The damage in submit() starts as a zero rectangle
// at the origin, and merging that with {50, 50, 10, 10} would stretch the result back to (0, 0).
RectF unite(const RectF& a, const RectF& b) {
    if (empty(a)) return b;
    if (empty(b)) return a;
    const float x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const float x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
    return {x0, y0, x1 - x0, y1 - y0};
}

RectF intersect(const RectF& a, const RectF& b) {
    const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    return x1 > x0 && y1 > y0 ? RectF{x0, y0, x1 - x0, y1 - y0} : RectF{};
}

bool contains(const RectF& outer, const RectF& inner) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
           inner.y + inner.h <= outer.y + outer.h;
}

RectF toF(const RectI& r) {
    return {float(r.x), float(r.y), float(r.w), float(r.h)};
}

RectI intersectI(const RectI& a, const RectI& b) {
    const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    return x1 > x0 && y1 > y0 ? RectI{x0, y0, x1 - x0, y1 - y0} : RectI{};
}

}  // namespace

RetainedRenderDevice::RetainedRenderDevice(SdlRenderDevice& inner, bool keepsPicture,
                                           std::function<void(const RectI&)> presentRect)
    : inner_(inner), keepsPicture_(keepsPicture), presentRect_(std::move(presentRect)) {
    // Only frame_ gets its opening clip here. shown_ has no commands until the first present(), so
    // the sizes differ in submit() and the first frame counts as structural, besides whole_
    // starting out true.
    frame_.reset(clip_);
}

// Every recording opens with the clip in force, because the clip outlives a frame. Replay
// therefore sets its own clip instead of inheriting what an earlier replay left behind, and a
// Clear lands at index 1, where submit() looks for it.
void RetainedRenderDevice::Frame::reset(const std::optional<RectI>& clip) {
    commands.clear();
    vertices.clear();
    indices.clear();
    Command c;
    c.kind = Command::Kind::Clip;
    c.clip = clip;
    commands.push_back(std::move(c));
}

std::shared_ptr<Texture> RetainedRenderDevice::createTexture(const Image& image) {
    return inner_.createTexture(image);
}

int RetainedRenderDevice::width() const {
    return inner_.width();
}

int RetainedRenderDevice::height() const {
    return inner_.height();
}

void RetainedRenderDevice::clear(Color color) {
    if (direct_) return inner_.clear(color);
    // A clear paints the whole target whatever the clip: what was drawn before it cannot show.
    frame_.reset(clip_);
    Command c;
    c.kind = Command::Kind::Clear;
    c.color = color;
    frame_.commands.push_back(std::move(c));
}

void RetainedRenderDevice::setClip(std::optional<RectI> clip) {
    // Stored before the direct_ test, so that the recording present() starts after a direct frame
    // still opens with the right clip.
    clip_ = clip;
    if (direct_) return inner_.setClip(clip);
    Command c;
    c.kind = Command::Kind::Clip;
    c.clip = clip;
    frame_.commands.push_back(std::move(c));
}

// True only for a one-coloured, axis-aligned quad with its corners in the expected order. Any
// doubt must answer false: that merely makes submit() redraw the whole box, while a wrong true
// could leave a seam at the rectangle's edge.
bool RetainedRenderDevice::exactCopy(const Texture* texture, std::span<const Vertex> v,
                                     std::span<const int> idx) const {
    static constexpr int kQuad[6] = {0, 1, 2, 0, 2, 3};
    if (v.size() != 4 || idx.size() != 6 || !std::equal(idx.begin(), idx.end(), kQuad)) return false;
    const Vertex &a = v[0], &b = v[1], &c = v[2], &d = v[3];
    if (!(a.color == b.color && a.color == c.color && a.color == d.color)) return false;
    if (!(a.position.y == b.position.y && d.position.y == c.position.y && a.position.x == d.position.x &&
          b.position.x == c.position.x && a.uv.y == b.uv.y && d.uv.y == c.uv.y && a.uv.x == d.uv.x &&
          b.uv.x == c.uv.x))
        return false;
    if (!texture) return true;  // a fill: every pixel inside is painted alike, cut or not
    // An unflipped copy, scaled or not: SDL's software renderer places and samples it by its whole
    // destination, and only then cuts it by the clip. Flipped and turned pictures take other paths.
    float u0 = a.uv.x, u1 = b.uv.x, v0 = a.uv.y, v1 = d.uv.y;
    // Corners running backwards are put in order together with their texture coordinates, so only
    // a real mirror fails. With x from 30 to 10 and u from 1 to 0, the swap gives 0 to 1 and
    // passes; with x from 10 to 30 and the same u, nothing is swapped and 1 <= 0 fails.
    if (b.position.x < a.position.x) std::swap(u0, u1);
    if (d.position.y < a.position.y) std::swap(v0, v1);
    return u0 <= u1 && v0 <= v1;
}

void RetainedRenderDevice::drawTriangles(const Texture* texture, std::span<const Vertex> vertices,
                                         std::span<const int> indices, BlendMode blend) {
    if (vertices.empty()) return;
    const Texture* resolved = texture ? texture->resolve() : nullptr;
    if (texture && !resolved) return;  // a picture that cannot be decoded draws nothing
    for (int i : indices)
        if (i < 0 || size_t(i) >= vertices.size()) return;  // as the renderer would: dropped
    if (direct_) return inner_.drawTriangles(resolved, vertices, indices, blend);
    // The lock gives null for a texture that no shared pointer owns. A recorded command outlives
    // this call and is replayed later, so it may hold a bare pointer only alongside an owner.
    std::shared_ptr<const Texture> keep = resolved ? resolved->weak_from_this().lock() : nullptr;
    if (resolved && !keep) {
        // Nothing keeps this picture alive until the frame is drawn: draw the frame so far, and the
        // rest of it, straight away.
        replay(frame_, std::nullopt);
        // With submitted_ set as well, the recorded part is not replayed a second time, and
        // present() shows the whole target.
        direct_ = submitted_ = true;
        pending_ = RectI{0, 0, width(), height()};
        return inner_.drawTriangles(resolved, vertices, indices, blend);
    }
    Command c;
    c.kind = Command::Kind::Draw;
    c.clip = clip_;
    c.texture = resolved;
    c.keep = std::move(keep);
    c.blend = blend;
    c.v0 = uint32_t(frame_.vertices.size());
    c.vn = uint32_t(vertices.size());
    c.i0 = uint32_t(frame_.indices.size());
    c.in = uint32_t(indices.size());
    float x0 = vertices[0].position.x, y0 = vertices[0].position.y, x1 = x0, y1 = y0;
    for (const Vertex& v : vertices) {
        x0 = std::min(x0, v.position.x), y0 = std::min(y0, v.position.y);
        x1 = std::max(x1, v.position.x), y1 = std::max(y1, v.position.y);
    }
    // One pixel more on every side: a filtered edge reaches into the next pixel.
    c.box = {x0 - 1, y0 - 1, x1 - x0 + 2, y1 - y0 + 2};
    // A draw lying wholly outside the clip gets an empty box, so a change in it adds no damage.
    // Vertices from x = 10 to 20 give a box from 9 to 21, which a clip ending at 15 cuts to 9 to
    // 15.
    if (clip_) c.box = intersect(c.box, toF(*clip_));
    c.exact = exactCopy(resolved, vertices, indices);
    frame_.vertices.insert(frame_.vertices.end(), vertices.begin(), vertices.end());
    frame_.indices.insert(frame_.indices.end(), indices.begin(), indices.end());
    frame_.commands.push_back(std::move(c));
}

// Offsets into the vertex and index arrays may differ between the frames, so the contents they
// lead to are compared. Texture addresses can stand for identity because the shown frame's `keep`
// still owns its pictures, and a new one cannot take over such an address. Vertices are compared
// by bytes: 0.0 against -0.0 counts as a change, which costs a redraw but misses nothing.
bool RetainedRenderDevice::same(const Command& a, const Frame& fa, const Command& b, const Frame& fb) const {
    if (a.kind != b.kind) return false;
    switch (a.kind) {
        case Command::Kind::Clear:
            return a.color == b.color;
        case Command::Kind::Clip:
            return a.clip == b.clip;
        case Command::Kind::Draw:
            return a.texture == b.texture && a.blend == b.blend && a.clip == b.clip && a.vn == b.vn &&
                   a.in == b.in &&
                   std::memcmp(fa.vertices.data() + a.v0, fb.vertices.data() + b.v0, a.vn * sizeof(Vertex)) ==
                       0 &&
                   std::equal(fa.indices.begin() + a.i0, fa.indices.begin() + a.i0 + a.in,
                              fb.indices.begin() + b.i0);
    }
    return false;
}

// Draws the commands in their recorded order, since later ones may blend over earlier ones. With
// `within`, each clip is narrowed to that rectangle: a clip of {0, 0, 15, 40} within {10, 10, 20,
// 20} becomes {10, 10, 5, 20}.
void RetainedRenderDevice::replay(const Frame& frame, const std::optional<RectI>& within) {
    const RectI all{0, 0, width(), height()};
    bool skipping = false;
    std::optional<RectI> clip;
    for (const Command& c : frame.commands) {
        switch (c.kind) {
            case Command::Kind::Clear:
                if (within) {
                    inner_.clearRect(*within, c.color);
                    inner_.setClip(clip);  // the fill has no clip
                } else {
                    inner_.clear(c.color);
                }
                break;
            case Command::Kind::Clip: {
                clip = c.clip;
                if (within) clip = intersectI(c.clip.value_or(all), *within);
                // When nothing is left of the clip it is not set here; the draws are passed over
                // until the next Clip command.
                skipping = clip && (clip->w <= 0 || clip->h <= 0);
                if (!skipping) inner_.setClip(clip);
                break;
            }
            case Command::Kind::Draw:
                // The box includes the one-pixel margin, so a draw whose soft edge just reaches
                // into the rectangle is still replayed.
                if (skipping || (within && empty(intersect(c.box, toF(*within))))) break;
                inner_.drawTriangles(c.texture, std::span(frame.vertices).subspan(c.v0, c.vn),
                                     std::span(frame.indices).subspan(c.i0, c.in), c.blend);
                ++stats_.commands;
                break;
        }
    }
    const RectI drawn = within.value_or(all);
    stats_.pixels += uint64_t(std::max(drawn.w, 0)) * uint64_t(std::max(drawn.h, 0));
}

std::optional<RectI> RetainedRenderDevice::submit() {
    // readPixels() and present() can both ask within one frame; the second gets the first one's
    // answer and nothing is drawn again.
    if (submitted_) return pending_;
    submitted_ = true;
    const RectI all{0, 0, width(), height()};
    bool structural = shown_.commands.size() != frame_.commands.size();
    RectF damage{};
    for (size_t i = 0; !structural && i < frame_.commands.size(); ++i) {
        const Command &was = shown_.commands[i], &is = frame_.commands[i];
        if (same(was, shown_, is, frame_)) continue;
        if (was.kind != Command::Kind::Draw || is.kind != Command::Kind::Draw)
            structural = true;
        else
            damage = unite(damage, unite(was.box, is.box));
    }
    // Changed draws whose boxes are all empty end up here too, as they touch no pixel of the
    // target.
    if (!whole_ && !structural && empty(damage)) return pending_ = std::nullopt;
    // A partial redraw needs this Clear to wipe the rectangle first; otherwise translucent draws
    // would blend over the previous frame's pixels.
    const bool startsClear = frame_.commands.size() > 1 && frame_.commands[1].kind == Command::Kind::Clear;
    if (whole_ || structural || !keepsPicture_ || !startsClear) {
        replay(frame_, std::nullopt);
        return pending_ = all;
    }
    // Commands that would draw differently when cut join the rectangle whole; each joins once, so
    // this ends after at most one round per command.
    std::vector<bool> joined(frame_.commands.size(), false);
    // Growth can reach a command already passed over, hence the repeated rounds. Damage {10, 10,
    // 20, 20} meeting an inexact box {25, 25, 20, 20} becomes {10, 10, 35, 35}, which may now
    // touch others.
    for (bool grew = true; grew;) {
        grew = false;
        for (size_t i = 0; i < frame_.commands.size(); ++i) {
            const Command& c = frame_.commands[i];
            if (joined[i] || c.kind != Command::Kind::Draw || c.exact || empty(intersect(c.box, damage)))
                continue;
            joined[i] = true;
            if (contains(damage, c.box)) continue;
            damage = unite(damage, c.box);
            grew = true;
        }
    }
    // Rounds outwards so that partly covered pixels are included: 9.4 to 21.2 becomes 9 to 22, a
    // width of 13.
    const int x0 = int(std::floor(damage.x)), y0 = int(std::floor(damage.y));
    const RectI rect = intersectI(
        {x0, y0, int(std::ceil(damage.x + damage.w)) - x0, int(std::ceil(damage.y + damage.h)) - y0}, all);
    if (rect.w <= 0 || rect.h <= 0) return pending_ = std::nullopt;  // changes off the target
    // From half the target upwards the whole frame is drawn. On 320 x 240, a 200 x 192 rectangle
    // is 38400 pixels, exactly half, and already counts. The products are 64-bit so that large
    // sizes do not overflow.
    if (int64_t{rect.w} * rect.h * 2 >= int64_t{all.w} * all.h) {
        replay(frame_, std::nullopt);
        return pending_ = all;
    }
    replay(frame_, rect);
    ++stats_.partial;
    return pending_ = rect;
}

Image RetainedRenderDevice::readPixels() {
    if (!direct_) {
        submit();
        // A target that does not keep its picture holds nothing drawn yet when the frame is unchanged.
        if (!pending_ && !keepsPicture_) {
            replay(frame_, std::nullopt);
            // Makes the present() that follows show this drawing instead of counting the frame as
            // unchanged.
            pending_ = RectI{0, 0, width(), height()};
        }
    }
    return inner_.readPixels();
}

// Before the first present() shown_ has no commands, so nothing is drawn and the target's pixels
// are returned as they are.
Image RetainedRenderDevice::redrawShown() {
    const Stats before = stats_;  // a check, not a frame
    replay(shown_, std::nullopt);
    stats_ = before;
    return inner_.readPixels();
}

void RetainedRenderDevice::present() {
    const RectI all{0, 0, width(), height()};
    const std::optional<RectI> shown = direct_ ? std::optional<RectI>(all) : submit();
    if (!shown) {
        ++stats_.unchanged;
    } else {
        if (presentRect_ && keepsPicture_)
            presentRect_(*shown);
        else
            inner_.present();
        ++stats_.presents;
    }
    // What the target shows now; after a frame drawn straight through there is nothing to compare with.
    std::swap(shown_, frame_);
    // After a direct frame the recording is incomplete, so the next frame must be drawn whole;
    // otherwise this withdraws an earlier invalidate().
    whole_ = direct_;
    if (direct_) shown_.reset(clip_);
    frame_.reset(clip_);
    direct_ = submitted_ = false;
    pending_.reset();
}

}  // namespace tamago
