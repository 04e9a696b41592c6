// The sample components that show the engine at work (the engine_demo and engine_probe scenes); they
// live beside the engine, not in it, and the program registers them with one call.
#pragma once

namespace tamago {

class Registry;

// Every sample kind: the probe kinds and the demo kinds.
void registerSampleKinds(Registry& registry);
// Only the probe kinds (ProbeRecorder, ProbeSingleton, ProbeSceneSwitcher, ProbeSpawner).
void registerProbeKinds(Registry& registry);

}  // namespace tamago
