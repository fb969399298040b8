#pragma once

namespace report {

// What the engine registers in the application's Qt while it works: substitutes for the faces
// the layouts name, and a cache of shaped texts with a post routine that empties it before the
// application's fonts go. A module loaded into another program calls this before it is
// unloaded, so that the program keeps neither the engine's registrations nor a post routine
// whose code is gone. The engine registers them again when it next draws.
void releaseSharedResources();

} // namespace report
