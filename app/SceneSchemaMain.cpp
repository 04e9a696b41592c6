// scene_schema OUT.json: writes the scene files' schema from the registry of every kind (the build
// runs it before checking the content files against it).
#include <cstdio>
#include <string>

#include "app/Kinds.h"
#include "app/SceneSchema.h"
#include "engine/Files.h"
#include "engine/Registry.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: scene_schema OUT.json\n");
        return 2;
    }
    tamago::Registry registry;
    tamago::registerAllKinds(registry);
    const std::string text = tamago::sceneSchema(registry).dump(1) + "\n";
    if (!tamago::writeFileAtomically(argv[1], text)) {
        std::fprintf(stderr, "scene_schema: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
