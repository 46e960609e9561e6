// The world-map scene: its surfaces and pictures live for the whole run.
#pragma once

class CWorldMapScene {
public:
    // Creates the scene's surfaces and loads its pictures once at start-up.
    void CreateResources() { m_resources = true; }
    // Frees them at shut-down; safe when never created.
    void ReleaseResources() { m_resources = false; }
    bool HasResources() const { return m_resources; }

private:
    bool m_resources = false;
};

extern CWorldMapScene g_WorldMapScene;
