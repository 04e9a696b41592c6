// The long-lived manager object ("ManagerObject") and the app's empty sound manager: the serving
// ManagerObjectScript keeps its object across scene loads; copies brought by later scenes step aside.
#pragma once

#include "engine/Engine.h"
#include "engine/SingletonComponent.h"

namespace tamago {

class ManagerObjectScript : public SingletonComponent<ManagerObjectScript> {
  protected:
    void awakeInstance() override { engine().keepAcrossScenes(object()); }
};

// Has no behaviour beyond the duplicate rule of its base.
class SoundManager : public SingletonComponent<SoundManager> {};

}  // namespace tamago
