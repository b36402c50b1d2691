#pragma once
// A particle system read from a particle-designer plist (gravity or radius
// mode), simulated every frame while running and drawn with its blend. A
// missing or malformed file gives an empty system and one log line.
#include <memory>
#include <string>

#include "engine/core/Ref.h"
#include "engine/render/BlendFunc.h"
#include "engine/scene/Node.h"

namespace engine {

class Texture;
struct EmitterConfig;   // defined in ParticleSystem.cpp
struct ParticleState;

class ParticleSystem : public Node {
public:
    static ParticleSystem* create(const std::string& plistFile);

    const std::string& file() const { return file_; }
    bool loaded() const { return loaded_; }   // false for a missing or malformed file
    bool active() const;                      // still emitting
    int particleCount() const;
    BlendFunc blend() const;
    Texture* texture() const { return texture_.get(); }
    void stopSystem();
    void resetSystem();

    void onEnter() override;
    void update(float dt) override;
    void draw(Canvas& canvas, const AffineTransform& nodeToCanvas) const override;
    bool drawsNothing() const override;  // no live particle
    void describe(nlohmann::json& out) const override;

protected:
    ParticleSystem();
    ~ParticleSystem() override;

private:
    std::string file_;
    bool loaded_ = false;
    std::unique_ptr<EmitterConfig> config_;
    std::unique_ptr<ParticleState> state_;
    RefPtr<Texture> texture_;
};

}  // namespace engine
