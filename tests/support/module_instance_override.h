// Points moduleInstance, the module the screens take their templates and
// strings from, at another module for one scope, and back again at its end:
// for the tests of what a screen does when its template is missing.
#ifndef TALLYFORM_TESTS_MODULE_INSTANCE_OVERRIDE_H
#define TALLYFORM_TESTS_MODULE_INSTANCE_OVERRIDE_H

#include <windows.h>

#include "state/module_state.h"

class ModuleInstanceOverride {
public:
    explicit ModuleInstanceOverride(HINSTANCE instance) : saved(moduleInstance) { moduleInstance = instance; }
    ~ModuleInstanceOverride() { moduleInstance = saved; }
    ModuleInstanceOverride(const ModuleInstanceOverride&) = delete;
    ModuleInstanceOverride& operator=(const ModuleInstanceOverride&) = delete;

private:
    HINSTANCE saved;
};

#endif
