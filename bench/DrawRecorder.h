// A render device that passes every call on to a real one and keeps a copy, so a benchmark can replay
// one frame's exact drawing without the engine: the floor that the engine's own frame is measured
// against ("the same pixels drawn by the renderer alone").
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "engine/Render.h"

namespace tamago::bench {

class DrawRecorder : public RenderDevice {
  public:
    explicit DrawRecorder(RenderDevice& target) : target_(target) {}

    // Recording covers the calls between begin() and end(); replay() draws them again on the target.
    void begin() {
        calls_.clear();
        recording_ = true;
    }
    void end() { recording_ = false; }
    size_t calls() const { return calls_.size(); }

    void replay() {
        for (const Call& c : calls_) {
            switch (c.type) {
                case Call::Clear:
                    target_.clear(c.color);
                    break;
                case Call::Triangles:
                    target_.drawTriangles(c.texture.get(), c.vertices, c.indices, c.blend);
                    break;
                case Call::Clip:
                    target_.setClip(c.clip);
                    break;
                case Call::Present:
                    target_.present();
                    break;
            }
        }
    }

    std::shared_ptr<Texture> createTexture(const Image& image) override {
        return target_.createTexture(image);
    }
    int width() const override { return target_.width(); }
    int height() const override { return target_.height(); }
    void clear(Color color) override {
        if (recording_) {
            Call c(Call::Clear);
            c.color = color;
            calls_.push_back(std::move(c));
        }
        target_.clear(color);
    }
    void drawTriangles(const Texture* texture, std::span<const Vertex> vertices, std::span<const int> indices,
                       BlendMode blend) override {
        if (recording_) {
            Call c(Call::Triangles);
            c.texture = share(texture);
            c.vertices.assign(vertices.begin(), vertices.end());
            c.indices.assign(indices.begin(), indices.end());
            c.blend = blend;
            calls_.push_back(std::move(c));
        }
        target_.drawTriangles(texture, vertices, indices, blend);
    }
    void setClip(std::optional<RectI> clip) override {
        if (recording_) {
            Call c(Call::Clip);
            c.clip = clip;
            calls_.push_back(std::move(c));
        }
        target_.setClip(clip);
    }
    Image readPixels() override { return target_.readPixels(); }
    void present() override {
        if (recording_) calls_.push_back(Call{Call::Present});
        target_.present();
    }

  private:
    struct Call {
        enum Type { Clear, Triangles, Clip, Present };
        explicit Call(Type t) : type(t) {}
        Type type;
        Color color{};
        std::shared_ptr<const Texture> texture;
        std::vector<Vertex> vertices;
        std::vector<int> indices;
        BlendMode blend = BlendMode::Alpha;
        std::optional<RectI> clip;
    };

    // The recorded frame must keep its textures alive even if the engine drops them (text cache trims);
    // the device does not own them, so an aliasing pointer that owns nothing is enough while the
    // engine lives, which it does for the whole benchmark.
    static std::shared_ptr<const Texture> share(const Texture* t) {
        return std::shared_ptr<const Texture>(std::shared_ptr<const Texture>(), t);
    }

    RenderDevice& target_;
    bool recording_ = false;
    std::vector<Call> calls_;
};

}  // namespace tamago::bench
