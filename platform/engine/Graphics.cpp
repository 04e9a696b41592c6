// Sprite making and the sprite asset loader.
#include "platform/engine/Graphics.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <fstream>
#include <mutex>
#include <thread>

#include <nlohmann/json.hpp>

#include "platform/engine/Files.h"

#include "platform/engine/Engine.h"

namespace tamago {

namespace {

// Stands in for a texture when nothing is drawn: it keeps only the size.
class SizeOnlyTexture final : public Texture {
public:
    SizeOnlyTexture(int w, int h) : w_(w), h_(h) {}
    int width() const override { return w_; }
    int height() const override { return h_; }

private:
    int w_, h_;
};

// Width and height from a PNG file's signature and header chunk, the first 24 bytes.
std::optional<std::pair<int, int>> pngSize(const std::filesystem::path& file) {
    static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::array<uint8_t, 24> b{};
    std::ifstream in(file, std::ios::binary);
    if (!in.read(reinterpret_cast<char*>(b.data()), b.size())) return std::nullopt;
    if (!std::equal(std::begin(kSignature), std::end(kSignature), b.begin())) return std::nullopt;
    if (b[12] != 'I' || b[13] != 'H' || b[14] != 'D' || b[15] != 'R') return std::nullopt;
    auto be = [&](size_t at) {
        return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
    };
    const uint32_t w = be(16), h = be(20);
    if (w == 0 || h == 0 || w > 16384 || h > 16384) return std::nullopt;
    return std::make_pair(int(w), int(h));
}

// One picture's decoding, shared by the picture and the worker that may decode it ahead.
struct PictureJob {
    enum class State { Queued, Running, Done };
    std::filesystem::path file;
    ImageCodec* codec = nullptr;
    std::mutex mutex;
    std::condition_variable done;
    State state = State::Queued;
    std::optional<Image> image;
    std::atomic<bool> wanted{true};  // false once the picture is gone: a queued job is skipped

    std::optional<Image> decode() const {
        auto bytes = readFileBytes(file);
        if (!bytes || bytes->empty() || !codec) return std::nullopt;
        return codec->decode(*bytes);
    }
};

// A picture known by its size until a device first draws it; then it is decoded (or its decoding ahead
// is waited for) and uploaded once. A file that has gone or does not decode draws nothing.
class DeferredPicture final : public Texture {
public:
    DeferredPicture(const Graphics& graphics, std::shared_ptr<PictureJob> job, int w, int h)
        : graphics_(graphics), job_(std::move(job)), w_(w), h_(h) {}
    ~DeferredPicture() override { job_->wanted = false; }
    int width() const override { return w_; }
    int height() const override { return h_; }
    const Texture* resolve() const override {
        if (!tried_) {
            tried_ = true;
            std::optional<Image> image;
            std::unique_lock lock(job_->mutex);
            if (job_->state == PictureJob::State::Queued) {
                job_->state = PictureJob::State::Running;  // not started ahead: decode it here
                lock.unlock();
                image = job_->decode();
            } else {
                job_->done.wait(lock, [&] { return job_->state == PictureJob::State::Done; });
                image = std::move(job_->image);
                job_->image.reset();
            }
            if (image && image->width == w_ && image->height == h_) texture_ = graphics_.upload(*image);
        }
        return texture_ ? texture_->resolve() : nullptr;
    }

private:
    const Graphics& graphics_;
    std::shared_ptr<PictureJob> job_;
    int w_, h_;
    mutable bool tried_ = false;
    mutable std::shared_ptr<Texture> texture_;
};

}  // namespace

// Decodes queued pictures on a few threads, oldest first; joined when the engine's graphics go.
class Graphics::PictureDecoder {
public:
    PictureDecoder() {
        const unsigned cores = std::max(2u, std::thread::hardware_concurrency());
        for (unsigned i = 0; i < std::min(cores - 1, 4u); ++i) workers_.emplace_back([this] { work(); });
    }
    ~PictureDecoder() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        for (auto& t : workers_) t.join();
    }
    void add(std::shared_ptr<PictureJob> job) {
        {
            std::lock_guard lock(mutex_);
            queue_.push_back(std::move(job));
        }
        wake_.notify_one();
    }

private:
    void work() {
        while (true) {
            std::shared_ptr<PictureJob> job;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
                if (stopping_) return;
                job = std::move(queue_.front());
                queue_.pop_front();
            }
            {
                std::lock_guard lock(job->mutex);
                if (job->state != PictureJob::State::Queued || !job->wanted) continue;
                job->state = PictureJob::State::Running;
            }
            auto image = job->decode();
            {
                std::lock_guard lock(job->mutex);
                job->image = job->wanted ? std::move(image) : std::nullopt;
                job->state = PictureJob::State::Done;
            }
            job->done.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::shared_ptr<PictureJob>> queue_;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

Graphics::Graphics(Engine& engine) : engine_(engine) {}
Graphics::~Graphics() = default;

std::shared_ptr<Texture> Graphics::picture(const std::filesystem::path& file) {
    if (auto it = pictures_.find(file); it != pictures_.end())
        if (auto alive = it->second.lock()) return alive;
    const auto size = pngSize(file);
    if (!size) return nullptr;
    for (auto it = pictures_.begin(); it != pictures_.end();)  // forget pictures nobody holds
        it = it->second.expired() ? pictures_.erase(it) : std::next(it);
    auto job = std::make_shared<PictureJob>();
    job->file = file;
    job->codec = codec();
    // Without a renderer nothing is ever drawn, so nothing is decoded ahead.
    if (device() && job->codec) {
        if (!decoder_) decoder_ = std::make_unique<PictureDecoder>();
        decoder_->add(job);
    }
    auto texture = std::make_shared<DeferredPicture>(*this, std::move(job), size->first, size->second);
    pictures_[file] = texture;
    return texture;
}

RenderDevice* Graphics::device() const {
    return engine_.platform() ? engine_.platform()->renderer() : nullptr;
}

ImageCodec* Graphics::codec() const {
    ImageCodec* c = engine_.platform() ? engine_.platform()->imageCodec() : nullptr;
    return c ? c : fallbackCodec_;
}

std::optional<Image> Graphics::decode(std::span<const uint8_t> bytes) const {
    ImageCodec* c = codec();
    if (!c || bytes.empty()) return std::nullopt;
    return c->decode(bytes);
}

std::optional<std::vector<uint8_t>> Graphics::encodePng(const Image& image) const {
    ImageCodec* c = codec();
    if (!c || image.empty()) return std::nullopt;
    return c->encodePng(image);
}

std::shared_ptr<Texture> Graphics::upload(const Image& image) const {
    if (RenderDevice* d = device()) return d->createTexture(image);
    return std::make_shared<SizeOnlyTexture>(image.width, image.height);
}

std::shared_ptr<Sprite> Graphics::createSprite(const Image& image, Vec2 pivot, float pixelsPerUnit,
                                               std::string name) const {
    return createSprite(upload(image), {0, 0, image.width, image.height}, pivot, pixelsPerUnit, std::move(name));
}

std::shared_ptr<Sprite> Graphics::createSprite(std::shared_ptr<Texture> texture, RectI region, Vec2 pivot,
                                               float pixelsPerUnit, std::string name) const {
    if (!texture) return nullptr;
    auto s = std::make_shared<Sprite>();
    s->texture = std::move(texture);
    s->region = region;
    s->pivot = pivot;
    s->pixelsPerUnit = pixelsPerUnit > 0 ? pixelsPerUnit : 100;
    s->name = std::move(name);
    return s;
}

std::shared_ptr<Sprite> Graphics::loadSprite(std::string_view resourcePath, Vec2 pivot, float pixelsPerUnit) const {
    auto bytes = engine_.resources().read(resourcePath);
    if (!bytes) return nullptr;
    auto image = decode(*bytes);
    if (!image) return nullptr;
    return createSprite(*image, pivot, pixelsPerUnit, std::string(resourcePath));
}

void registerSpriteLoader(Engine& engine) {
    engine.assets().setLoader<Sprite>([](Engine& e, const nlohmann::json& ref, std::string& error) -> std::shared_ptr<Sprite> {
        const auto path = ref["sprite"].get<std::string>();
        Vec2 pivot{0.5f, 0.5f};
        float ppu = 100;
        std::optional<RectI> region;
        for (auto& [k, v] : ref.items()) {
            if (k == "sprite") continue;
            if (k == "pivot" && v.is_array() && v.size() == 2 && v[0].is_number() && v[1].is_number()) {
                pivot = {v[0].get<float>(), v[1].get<float>()};
            } else if (k == "ppu" && v.is_number() && v.get<float>() > 0) {
                ppu = v.get<float>();
            } else if (k == "rect" && v.is_array() && v.size() == 4) {
                region = RectI{v[0].get<int>(), v[1].get<int>(), v[2].get<int>(), v[3].get<int>()};
            } else {
                error = "bad sprite option \"" + k + "\"";
                return nullptr;
            }
        }
        const auto file = e.resources().locate(path);
        if (!file) {
            error = "no such resource";
            return nullptr;
        }
        // A PNG waits to be decoded until it is drawn; anything else the codec may know is decoded now.
        std::shared_ptr<Texture> texture = e.graphics().picture(*file);
        if (!texture) {
            auto bytes = readFileBytes(*file);
            auto image = bytes ? e.graphics().decode(*bytes) : std::nullopt;
            if (!image) {
                error = "not a picture";
                return nullptr;
            }
            texture = e.graphics().upload(*image);
        }
        const int w = texture->width(), h = texture->height();
        RectI r = region.value_or(RectI{0, 0, w, h});
        if (r.x < 0 || r.y < 0 || r.w <= 0 || r.h <= 0 || r.x + r.w > w || r.y + r.h > h) {
            error = "sprite rect lies outside the picture";
            return nullptr;
        }
        return e.graphics().createSprite(std::move(texture), r, pivot, ppu, path);
    });
}

}  // namespace tamago
