// Component kinds of the dish area. The catalogue itself is static data; the collection screen's
// components register here.
#include "game/dishes/DishesKinds.h"

namespace tamago {

void registerDishesKinds(Registry& /*registry*/) {}

}  // namespace tamago
