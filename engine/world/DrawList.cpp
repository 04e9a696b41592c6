// Draw lists of chosen frames, for drawing the same sprites without the engine.
#include "engine/world/DrawList.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "engine/Files.h"

namespace tamago {

namespace {

// Turns the triangle batches sent to a render device into sprite copies, fills or plain triangles,
// and writes those of the listed frames as a text list plus raw pixels. Calls go on to the target
// and, until the list is written, leave an item in current_. afterFrame moves a listed frame's
// items to kept_, numbers their pictures by first use, and calls write() at the last listed frame.
// A texture has to be created through the writer, because drawTriangles finds its pixels only in
// living_, which createTexture fills.
uint8_t channel(float v) {
    // The clamp comes before the cast because a float outside the range of uint8_t has no defined
    // conversion. Adding 0.5 rounds to nearest: 0.5 gives 128, and 1.0 gives 255.5, cut to 255.
    return uint8_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

void rgba(const Color& c, uint8_t out[4]) {
    out[0] = channel(c.r), out[1] = channel(c.g), out[2] = channel(c.b), out[3] = channel(c.a);
}

float length(Vec2 v) {
    return std::sqrt(v.x * v.x + v.y * v.y);
}

// A hundredth of a target pixel per axis absorbs the rounding left by the matrices that placed the
// corners.
bool near(Vec2 a, Vec2 b) {
    return std::abs(a.x - b.x) <= 0.01f && std::abs(a.y - b.y) <= 0.01f;
}

// The whole texture pixels between two texture coordinates along one side.
void sourceSpan(float t0, float t1, int size, int& at, int& extent) {
    at = int(std::lround(t0 * float(size)));
    // The extent is rounded from the difference, not from two rounded ends, so it doesn't vary
    // with the position: for size 10, 0.26 to 0.54 gives start 3 and extent 3, where rounded ends
    // would give 2. Callers pass t0 <= t1, which keeps it from going negative.
    extent = int(std::lround((t1 - t0) * float(size)));
}

// Text past 255 characters is cut by snprintf, so this suits only short lines; write() builds the
// index line, which has no fixed length, without it.
std::string format(const char* fmt, auto... values) {
    char line[256];
    std::snprintf(line, sizeof line, fmt, values...);
    return line;
}

}  // namespace

// Tries the simplest form first: an upright rectangle becomes a Fill or a Copy, a turned textured
// one a Copy with an angle, and whatever fails a test keeps its triangles.
std::optional<DrawItem> drawItemFor(int picture, int textureW, int textureH, std::span<const Vertex> v,
                                    std::span<const int> idx, BlendMode blendMode) {
    DrawItem d;
    d.picture = picture;
    d.blend = blendMode == BlendMode::Additive ? 1 : 0;
    const bool textured = textureW > 0 && textureH > 0;
    static constexpr int kQuad[6] = {0, 1, 2, 0, 2, 3};
    // This is the index order WorldDrawContext uses for one quad; two quads in a batch have 8
    // vertices and stay triangles. The four colours must match because a Copy or Fill holds a
    // single one.
    const bool quad = v.size() == 4 && idx.size() == 6 && std::equal(idx.begin(), idx.end(), kQuad) &&
                      v[0].color == v[1].color && v[0].color == v[2].color && v[0].color == v[3].color;
    if (quad) {
        // Corners a-b along one side, a-d along the other; c opposite a.
        const Vertex &a = v[0], &b = v[1], &c = v[2], &e = v[3];
        const Vec2 side = b.position - a.position, down = e.position - a.position;
        const float w = length(side), h = length(down);
        // The dot product is w * h times the cosine of the corner, so the tolerance grows with the
        // area: a 100 by 50 sprite may be off by 5, a cosine of 0.001.
        const bool squareCorners =
            std::abs(side.x * down.x + side.y * down.y) <= 1e-3f * std::max(1.0f, w * h);
        // u may change only along a-b and v only along a-d; a picture laid on its side in the quad
        // can't be told by a flip and an angle here, so it stays triangles.
        const bool texturedAlongSides =
            a.uv.y == b.uv.y && e.uv.y == c.uv.y && a.uv.x == e.uv.x && b.uv.x == c.uv.x;
        if (near(c.position, b.position + down) && squareCorners && texturedAlongSides) {
            rgba(a.color, d.rgba);
            const bool aligned = side.y == 0 && down.x == 0;
            if (aligned) {
                float x0 = a.position.x, x1 = b.position.x, y0 = a.position.y, y1 = e.position.y;
                float u0 = a.uv.x, u1 = b.uv.x, v0 = a.uv.y, v1 = e.uv.y;
                // Texture coordinates move with their edges, so only real mirroring is left for
                // the flip test. With a at y 150, v 1 and the fourth corner at y 50, v 0, the
                // result is y 50 to 150, v 0 to 1 and no flip.
                if (x1 < x0) std::swap(x0, x1), std::swap(u0, u1);
                if (y1 < y0) std::swap(y0, y1), std::swap(v0, v1);
                if (x1 - x0 < 1e-3f || y1 - y0 < 1e-3f) return std::nullopt;
                d.dest = {x0, y0, x1 - x0, y1 - y0};
                if (!textured) {
                    d.kind = DrawItem::Kind::Fill;
                    d.picture = -1;
                    return d;
                }
                if (u1 < u0) std::swap(u0, u1), d.flip |= 1;
                if (v1 < v0) std::swap(v0, v1), d.flip |= 2;
                sourceSpan(u0, u1, textureW, d.source.x, d.source.w);
                sourceSpan(v0, v1, textureH, d.source.y, d.source.h);
                d.kind = DrawItem::Kind::Copy;
                return d;
            }
            // A turned plain rectangle falls through to triangles, since a Fill has no angle.
            if (textured && w >= 1e-3f && h >= 1e-3f) {
                // Turned: the side a-b lies along x once turned back by the angle; a second side that
                // then points up is a mirror image.
                float u0 = a.uv.x, u1 = b.uv.x, v0 = a.uv.y, v1 = e.uv.y;
                if (u1 < u0) std::swap(u0, u1), d.flip |= 1;
                if (v1 < v0) std::swap(v0, v1), d.flip |= 2;
                // With y pointing down, a negative cross product means a-d points up once turned
                // back. That mirroring cancels one in v, hence the toggle after the v test: side
                // (100, 0), down (0, -50) and v from 1 to 0 set bit 2, then clear it again.
                if (side.x * down.y - side.y * down.x < 0) d.flip ^= 2;
                // As y points down, atan2 grows clockwise: a side of (0, 10) gives 90 degrees.
                d.angle = float(std::atan2(side.y, side.x) * 180.0 / std::numbers::pi);
                const Vec2 middle = (a.position + c.position) * 0.5f;
                // The turn is about the centre, so the unturned rectangle is laid around the
                // middle of the diagonal: w 100, h 50 around (200, 100) gives 150, 75, 100, 50.
                d.dest = {middle.x - w * 0.5f, middle.y - h * 0.5f, w, h};
                sourceSpan(u0, u1, textureW, d.source.x, d.source.w);
                sourceSpan(v0, v1, textureH, d.source.y, d.source.h);
                d.kind = DrawItem::Kind::Copy;
                return d;
            }
        }
    }
    d.kind = DrawItem::Kind::Triangles;
    if (!textured) d.picture = -1;
    d.vertices.assign(v.begin(), v.end());
    d.indices.assign(idx.begin(), idx.end());
    return d;
}

// The target is held by reference and must outlive the writer.
DrawListWriter::DrawListWriter(RenderDevice& target, std::filesystem::path dir, std::set<uint64_t> frames)
    : target_(target), dir_(std::move(dir)), frames_(std::move(frames)) {}

std::shared_ptr<Texture> DrawListWriter::createTexture(const Image& image) {
    std::shared_ptr<Texture> inner = target_.createTexture(image);
    if (!inner || written_) return inner;
    const Texture* key = inner.get();
    (*living_)[key] = std::make_shared<const Image>(image);
    // The same texture to its users; when the last of them lets go, its pixels are forgotten.
    std::weak_ptr<std::map<const Texture*, std::shared_ptr<const Image>>> living = living_;
    // The handle has the target's own texture address, so the target can be given it unchanged,
    // while the captured inner keeps the real texture alive.
    return std::shared_ptr<Texture>(inner.get(), [inner, living, key](Texture*) mutable {
        // The entry goes before the texture is released: once freed, the address could belong to a
        // new texture, whose entry would then be erased. The weak pointer lets a handle outlive
        // the writer.
        if (auto l = living.lock()) l->erase(key);
        inner.reset();
    });
}

void DrawListWriter::keep(const std::shared_ptr<const Image>& image, DrawItem item) {
    if (!written_) current_.emplace_back(image, std::move(item));
}

void DrawListWriter::clear(Color color) {
    DrawItem d;
    d.kind = DrawItem::Kind::Clear;
    rgba(color, d.rgba);
    keep(nullptr, std::move(d));
    target_.clear(color);
}

void DrawListWriter::setClip(std::optional<RectI> clip) {
    DrawItem d;
    d.kind = DrawItem::Kind::Clip;
    // A negative size is kept as 0 in the item, while the target still gets the rectangle as
    // given.
    if (clip)
        d.dest = {float(clip->x), float(clip->y), float(std::max(clip->w, 0)), float(std::max(clip->h, 0))};
    d.clipped = bool(clip);
    keep(nullptr, std::move(d));
    target_.setClip(clip);
}

void DrawListWriter::drawTriangles(const Texture* texture, std::span<const Vertex> vertices,
                                   std::span<const int> indices, BlendMode blend) {
    target_.drawTriangles(texture, vertices, indices, blend);
    if (written_ || vertices.empty()) return;
    // What the target drew with: nothing for a picture that does not decode, or one this writer did
    // not see made.
    const Texture* drawn = texture ? texture->resolve() : nullptr;
    if (texture && !drawn) return;
    for (int i : indices)
        if (i < 0 || size_t(i) >= vertices.size()) return;  // the target drops such a batch
    std::shared_ptr<const Image> image;
    if (drawn) {
        auto it = living_->find(drawn);
        if (it == living_->end()) return;
        image = it->second;
    }
    // Picture 0 is provisional: afterFrame puts in the real id when there is an image, and without
    // one drawItemFor sets -1.
    if (auto item =
            drawItemFor(0, image ? image->width : 0, image ? image->height : 0, vertices, indices, blend))
        keep(image, std::move(*item));
}

void DrawListWriter::afterFrame(Engine& engine) {
    if (written_) return;
    if (frames_.count(engine.frame())) {
        std::vector<DrawItem> items;
        for (auto& [image, item] : current_) {
            if (image) {
                // The next id is the count of pictures so far, and a picture seen before gets its
                // old one. pictures_ holds the image as well, so its address stays a unique key.
                auto [it, added] = pictureIds_.try_emplace(image.get(), int(pictures_.size()));
                if (added) pictures_.push_back(image);
                item.picture = it->second;
            }
            items.push_back(std::move(item));
        }
        kept_.emplace_back(engine.frame(), std::move(items));
        // The set can't be empty here, as this frame was just found in it, and rbegin is its
        // greatest. A run that ends before that frame writes nothing.
        if (engine.frame() >= *frames_.rbegin()) {
            if (write())
                written_ = true;
            else
                ++failures_;
            // With no frames left, no second write is tried, even after a failure. Handles still
            // alive later erase keys that are already gone, which does nothing.
            frames_.clear();
            living_->clear();
        }
    }
    // Items are gathered in unlisted frames too, so they are dropped here each time.
    current_.clear();
}

bool DrawListWriter::write() {
    std::string text = format("size %d %d\n", width(), height());
    std::vector<uint8_t> pixels;
    for (size_t id = 0; id < pictures_.size(); ++id) {
        const Image& p = *pictures_[id];
        // The size before appending is this picture's offset: two 4 by 4 pictures of 4 channels
        // start at 0 and 64.
        text += format("picture %zu %d %d %d %zu\n", id, p.width, p.height, p.channels, pixels.size());
        pixels.insert(pixels.end(), p.pixels.begin(),
                      p.pixels.begin() + ptrdiff_t(size_t(p.width) * p.height * p.channels));
    }
    for (const auto& [frame, items] : kept_) {
        text += format("frame %llu\n", static_cast<unsigned long long>(frame));
        for (const DrawItem& d : items) {
            const uint8_t* c = d.rgba;
            switch (d.kind) {
                case DrawItem::Kind::Clear:
                    text += format("clear %d %d %d %d\n", c[0], c[1], c[2], c[3]);
                    break;
                case DrawItem::Kind::Clip:
                    text += d.clipped ? format("clip %d %d %d %d\n", int(d.dest.x), int(d.dest.y),
                                               int(d.dest.w), int(d.dest.h))
                                      : std::string("clip none\n");
                    break;
                case DrawItem::Kind::Copy:
                    text +=
                        format("copy %d %d %d %d %d %.3f %.3f %.3f %.3f %.4f %d %d %d %d %d %d\n", d.picture,
                               d.source.x, d.source.y, d.source.w, d.source.h, d.dest.x, d.dest.y, d.dest.w,
                               d.dest.h, d.angle, d.flip, c[0], c[1], c[2], c[3], d.blend);
                    break;
                case DrawItem::Kind::Fill:
                    text += format("fill %.3f %.3f %.3f %.3f %d %d %d %d %d\n", d.dest.x, d.dest.y, d.dest.w,
                                   d.dest.h, c[0], c[1], c[2], c[3], d.blend);
                    break;
                case DrawItem::Kind::Triangles: {
                    text += format("triangles %d %d %zu %zu\n", d.picture, d.blend, d.vertices.size(),
                                   d.indices.size());
                    for (const Vertex& x : d.vertices) {
                        uint8_t vc[4];
                        rgba(x.color, vc);
                        text += format("%.3f %.3f %d %d %d %d %.6f %.6f\n", x.position.x, x.position.y, vc[0],
                                       vc[1], vc[2], vc[3], x.uv.x, x.uv.y);
                    }
                    for (size_t i = 0; i < d.indices.size(); ++i)
                        text += (i ? " " : "") + std::to_string(d.indices[i]);
                    text += "\n";
                    break;
                }
            }
        }
    }
    std::error_code ec;
    std::filesystem::create_directories(dir_, ec);
    // The list is written only once the pixels are, so a failure there leaves no new list with
    // offsets into missing data.
    const bool ok = writeFileAtomically(dir_ / "draws-pictures.bin", pixels) &&
                    writeFileAtomically(dir_ / "draws.txt", text);
    if (!ok) std::fprintf(stderr, "tamago: cannot write the draw list into %s\n", dir_.string().c_str());
    return ok;
}

}  // namespace tamago
