#pragma once

// Makes the application's compiled-in files (icons, help) readable under ":/";
// any call after the first does nothing.
void registerResources();
