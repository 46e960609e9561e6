#include "shell/scene_navigator.h"

CSceneNavigator g_Navigator;
