// The assembler behind the story scene's --watch, installed by a development build's program.
#pragma once

namespace tamago {

// Sets StoryWatch::assembler to the script assembler.
void installStoryAssembler();

}  // namespace tamago
