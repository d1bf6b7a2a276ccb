// The engine: owns the loaded scene's objects and every service the scripts use (clock, input,
// physics, random, preferences, platform), and runs the frame loop. Tests create one fresh.
// This header holds the World and what it keeps by value, not every engine header: a script
// includes Behaviour.h, this header when it talks to the World, and the parts it uses.
//
// A frame, in order (docs/frame-order.md):
//   1 input  2 Start  3 physics (while the time scale is above 0)  4 Update
//   5 schedules and routines  6 deferred destroys, then a pending scene load  7 render, GUI
#pragma once

#include <coroutine>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/Behaviour.h"
#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/KeyboardFocus.h"
#include "platform/Random.h"
#include "platform/Screen.h"

// Only named here: a script that uses one of these includes its header (Physics.h, Audio.h,
// Render.h, Platform.h, Prefs.h) itself.
class AudioSource;
class Camera;
class PhysicsWorld;
class Platform;
class PreferenceStore;

using TemplateFactory = std::function<GameObject*(World&)>;
using SceneBuilder = std::function<void(World&)>;

// Receives the trace events; the runner writes them as JSON lines.
class TraceSink {
public:
    virtual ~TraceSink() = default;
    virtual void event(const char* ev, const nlohmann::json& fields) = 0;
};

// A backend that draws the world at the end of each frame (the headless run has none).
class Renderer {
public:
    virtual ~Renderer() = default;
    virtual void render(World& w) = 0;
};

// Where the time of the frames goes: wall seconds per phase of World::step, summed over the
// frames since profiling was switched on. Off by default; each phase change reads the clock.
struct FrameProfile {
    // Between: from the end of one step to the start of the next (what the runner does there:
    // traces, the drive-through watch, replay bookkeeping), kept apart from the frame's phases.
    enum Phase {
        Input,
        Starts,
        PhysicsSync,
        Collision,
        Events,
        Updates,
        Schedules,
        Destroys,
        Gui,
        Render,
        Between,
        kPhases
    };
    static const char* name(Phase p);
    double seconds[kPhases] = {};
    long long frames = 0;
};

class World : public HandleTable, public FrameClock {
public:
    World(Platform& platform, PreferenceStore& prefs, uint64_t seed = 1);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // ---- objects ----
    GameObject* createObject(std::string_view name, GameObject* parent = nullptr);
    // Deferred to the end of the frame; the children go with it.
    void destroy(GameObject* o);
    // The first active object of that name. The answer is remembered for the name (scripts
    // look up the same few objects as each of them starts) until an object takes the name, by
    // being made, renamed or activated, or the remembered one stops answering to it.
    GameObject* find(std::string_view name) const;
    GameObject* findIncludingInactive(std::string_view name) const;
    // The k-th (0-based) active object of that name, in creation order.
    GameObject* findNth(std::string_view name, int k) const;
    std::vector<GameObject*> findAllWithTag(std::string_view tag) const;
    // The same into `out` (cleared first): no allocation once `out` has grown to the count.
    void findAllWithTag(std::string_view tag, std::vector<GameObject*>& out) const;
    // Every object with that tag in creation order, inactive ones and those the frame has marked
    // for destruction included (as in objects()). "Untagged" is not listed: it gives none.
    const std::vector<GameObject*>& objectsTagged(std::string_view tag) const;
    // The number of a tag, to compare with GameObject::tagNumber() in a loop instead of the
    // text (-1: no object has had that tag yet; it may get one later).
    int tagNumber(std::string_view tag) const { return knownTagId(tag); }
    // Live objects in creation order.
    const std::vector<GameObject*>& objects() const { return objects_; }
    // The objects among those that carry a component of class T, in the same order (objects the
    // frame has marked for destruction included, as in objects()). T must be final, so that the
    // list holds exactly the objects whose getComponent<T>() finds one.
    template <class T>
    const std::vector<GameObject*>& objectsWith() const {
        static_assert(std::is_final_v<T>, "objectsWith<T> lists one class only: T must be final");
        const size_t k = static_cast<size_t>(componentcast::classIndexOf<T>());
        return k < byClass_.size() ? byClass_[k] : noObjects_;
    }
    size_t objectCount() const { return objects_.size(); }
    using HandleTable::isAlive;

    // Batches object creation: behaviours created inside get Awake when the outermost scope ends,
    // after the code inside has filled their fields (as a template or scene is built whole).
    class BuildScope {
    public:
        explicit BuildScope(World& w);
        ~BuildScope();
        BuildScope(const BuildScope&) = delete;
        BuildScope& operator=(const BuildScope&) = delete;

    private:
        World& w_;
    };

    // ---- templates and resource folders ----
    void registerTemplate(const std::string& name, TemplateFactory factory);
    void registerFolder(const std::string& folder, std::vector<std::string> templateNames);
    bool hasTemplate(const std::string& name) const { return templates_.count(name) != 0; }
    std::vector<Template> loadAll(const std::string& folder) const;
    // A fresh copy of the template, its root named "<template>(Clone)".
    GameObject* instantiate(const Template& t, const Vec3& position, const Quat& rotation,
                            GameObject* parent = nullptr);
    GameObject* instantiate(const Template& t) { return instantiate(t, Vec3(0.0f), Quat(1, 0, 0, 0)); }

    // ---- scenes ----
    void registerScene(const std::string& name, SceneBuilder builder);
    bool hasScene(const std::string& name) const { return scenes_.count(name) != 0; }
    std::vector<std::string> sceneNames() const;
    // Takes effect at the end of the frame. An unknown name is reported on stderr (and in the
    // trace) and the current scene stays.
    void loadScene(const std::string& name);
    // Replaces the scene at once (start-up and tests).
    void loadSceneNow(const std::string& name);
    const std::string& sceneName() const { return sceneName_; }
    bool sceneLoadPending() const { return !pendingScene_.empty(); }
    // Runs when a scene load has cleared the old scene and before the new one is built: what is
    // set here is what the new scene's scripts first see.
    void setSceneLoadingHook(std::function<void(World&, const std::string&)> hook) {
        sceneLoadingHook_ = std::move(hook);
    }
    // Runs after every scene build, inside it (the runner adds its diagnostic overlays here).
    void setSceneLoadedHook(std::function<void(World&)> hook) { sceneLoadedHook_ = std::move(hook); }
    const std::function<void(World&)>& sceneLoadedHook() const { return sceneLoadedHook_; }

    // ---- clock ----
    using FrameClock::deltaTime;
    float unscaledDeltaTime() const { return unscaledDeltaTime_; }
    double time() const { return gameTime_; }
    double unscaledTime() const { return unscaledTime_; }
    float timeScale() const { return timeScale_; }
    void setTimeScale(float s) { timeScale_ = s < 0 ? 0 : s; }
    uint64_t frameCount() const { return frame_; }
    // The clock as a whole, to put a game back where it began (replays).
    struct ClockState {
        uint64_t frame = 0;
        double time = 0, unscaledTime = 0, physicsAccumulator = 0;
        float timeScale = 1;
    };
    ClockState clockState() const { return {frame_, gameTime_, unscaledTime_, physicsAccumulator_, timeScale_}; }
    void setClockState(const ClockState& c);
    // The sequence number the next created object or behaviour gets.
    uint64_t nextSequence() const { return nextSequence_; }

    // ---- the frame ----
    void queueInput(InputEvent e) { pendingInput_.push_back(std::move(e)); }
    // Hands over (and clears) the input queued for the next frame.
    std::vector<InputEvent> takePendingInput() { return std::exchange(pendingInput_, {}); }
    // Told of every input event as it took effect: a pointer press that reached an object comes
    // as a Tap on that object, one that reached an on-screen button as a Button press, with the
    // index that names it among objects of that name; a press that reached nothing as a Press
    // with no point. Feeding these back at the same frames repeats what the presses did.
    void setInputObserver(std::function<void(const InputEvent&)> observer) { inputObserver_ = std::move(observer); }
    void step(float realDt);
    // A pointer press at a screen point (pixels, origin top left), handled at once as a press of
    // this frame's input would be: the keyboard's Enter taps its focus this way.
    void pressAt(const Vec2& screenPoint);
    // The keyboard focus's tap area in pixels of `view`, while something has the focus.
    std::optional<Rect> focusRect(Resolution view);
    GameObject* focusedObject() const { return focus_.focused(); }

    // ---- services ----
    Input& input() { return input_; }
    PhysicsWorld& physics() { return *physics_; }
    Random& random() { return random_; }
    PreferenceStore& prefs() { return prefs_; }
    Platform& platform() { return platform_; }
    Gui& gui() { return gui_; }
    QualitySettings& quality() { return quality_; }
    void applyQuality();
    // The enabled camera tagged "MainCamera", else the first enabled camera.
    Camera* mainCamera() const;
    Resolution screenSize() const;

    void quit();
    bool quitRequested() const { return quitRequested_; }
    void openURL(const std::string& uri);
    void adsInitialize(const std::string& gameId, bool testMode);
    void adsShow(const std::string& placement);

    void setRenderer(Renderer* r) { renderer_ = r; }
    void setTrace(TraceSink* t) { trace_ = t; }
    void trace(const char* ev, const nlohmann::json& fields);
    bool tracing() const { return trace_ != nullptr; }

    // Bumped whenever the hierarchy or a component list changes (for cached lookups).
    uint64_t structureVersion() const { return structureVersion_; }
    // Objects marked for destruction since the last end of frame (they go at the next).
    const std::vector<GameObject*>& destroyQueue() const { return destroyQueue_; }
    uint64_t nextTransformStamp() { return ++transformStamp_; }
    void bumpStructure() { ++structureVersion_; }

    // Statistics for the runner.
    uint64_t spawnedCount() const { return spawned_; }
    void setProfiling(bool on);
    const FrameProfile& profile() const { return profile_; }
    // The frame's work from here on belongs to phase p (a no-op unless profiling).
    void profilePhase(FrameProfile::Phase p) {
        if (profiling_) switchPhase(p);
    }

    // ---- used by the engine's own parts ----
    void behaviourAdded(Behaviour* b);
    void audioSourceAdded(AudioSource* s);
    void audioSourceRemoved(AudioSource* s);
    void componentAdded(GameObject& o, int classIndex);
    void tagChanged(GameObject& o, int oldTagId);
    // `o` may now be the first active object of its name (made, renamed or activated).
    void nameTaken(const GameObject& o) {
        if (!findMemo_.empty()) forgetFound(o.name());
    }
    int tagIdFor(std::string_view tag);  // a new tag gets the next number; "Untagged" is 0
    // The world's one copy of an object name: objects hold it instead of a string of their own
    // (a vehicle's dozen names cost nothing after the first vehicle). Kept while the world lives;
    // names come from the content, so there are only so many.
    const std::string& nameText(std::string_view name);
    void cameraAdded(Camera* c) {
        cameras_.push_back(c);
        ++activityVersion_;
    }
    void cameraRemoved(Camera* c);
    void soundStarted(const AudioSource& s);
    void schedule(Behaviour* owner, std::function<void()> op, float delay, float interval);
    void cancelSchedules(const Behaviour* owner);
    bool hasSchedules(const Behaviour* owner) const;
    void addRoutine(Behaviour& owner, std::coroutine_handle<> h, void* promise);
    // Calls the behaviours' hooks for an object whose activity changed.
    void activityChanged(GameObject& o);
    template <class F>
    void forEachBehaviour(GameObject& o, F&& f) {
        for (auto& c : o.components_)
            if (Behaviour* b = c->asBehaviour_; b && !b->dead_) f(*b);
    }

private:
    struct Slot {
        std::unique_ptr<GameObject> object;
        uint32_t generation = 1;
    };
    struct Scheduled {
        Behaviour* owner;
        ObjectHandle handle;
        std::function<void()> op;
        double due;
        float interval;  // <= 0: once
        uint64_t seq;
        bool cancelled = false;
    };
    struct Routine {
        std::coroutine_handle<> handle;
        void* promise;
        ObjectHandle owner;
        bool dead = false;
    };

    void processInput();
    void handlePress(const Vec2& screenPoint, bool aimed);
    void deliverTap(GameObject& o);
    GameObject* pressUiButton(const Vec2& screenPoint);
    GameObject* tapAreaAt(const Vec2& screenPoint);
    void observeInput(InputEvent::Kind kind, const GameObject* target);
    int indexAmongNamed(const GameObject& o, bool buttonsOnly) const;
    void runStarts();
    void runUpdates();
    void runSchedules();
    void runRoutines();
    void flushDestroys();
    void destroyNow(GameObject* o);
    void unloadScene();
    void awakeBehaviour(Behaviour* b);
    void flushAwake();
    void advanceAudio();
    void runGui();

    Platform& platform_;
    PreferenceStore& prefs_;
    Random random_;
    Input input_;
    Gui gui_;
    QualitySettings quality_;
    std::unique_ptr<PhysicsWorld> physics_;

    std::vector<Slot> slots_;
    std::vector<uint32_t> freeSlots_;
    std::vector<GameObject*> objects_;
    std::vector<Behaviour*> behaviours_;  // sorted by execution order, then creation
    std::vector<Behaviour*> unstarted_;   // created, Start not yet run
    std::vector<Behaviour*> updaters_;    // behaviours_ that have an Update, in the same order
    bool updatersDirty_ = false;          // behaviours_ changed since updaters_ was made
    std::vector<Behaviour*> updateSnapshot_;
    std::vector<Behaviour*> startsPending_, startsWaiting_, guiNow_;  // buffers kept between frames
    bool updatesRunning_ = false;
    bool guiListDirty_ = true;
    std::vector<Behaviour*> guiBehaviours_;
    std::vector<AudioSource*> audioSources_;
    std::vector<Camera*> cameras_;  // every camera component, in the order they were added
    // Bumped by whatever can change the main camera's choice: activity, enabled flags, tags,
    // components added, cameras gone, destroys.
    uint64_t activityVersion_ = 1;
    mutable uint64_t mainCameraAt_ = 0;
    mutable Camera* mainCamera_ = nullptr;
    Camera* findMainCamera() const;
    // Per component class (its class index), the objects carrying one, in creation order.
    std::vector<std::vector<GameObject*>> byClass_;
    static const std::vector<GameObject*> noObjects_;
    // Tag names by number, and per tag number (0, "Untagged", excepted) its objects in creation order.
    std::vector<std::string> tagNames_{"Untagged"};
    std::vector<std::vector<GameObject*>> byTag_{{}};
    int knownTagId(std::string_view tag) const;  // -1 for a tag no object ever had
    // What find() answered lately, per name (no object: an empty handle).
    struct FindMemo {
        std::string name;
        ObjectHandle found;
    };
    mutable std::vector<FindMemo> findMemo_;
    mutable size_t findMemoNext_ = 0;  // the entry a new name replaces once the memo is full
    void forgetFound(std::string_view name);
    bool profiling_ = false;
    FrameProfile profile_;
    FrameProfile::Phase phase_ = FrameProfile::Input;
    int64_t phaseStart_ = 0;  // steady clock, nanoseconds
    void switchPhase(FrameProfile::Phase p);
    std::vector<GameObject*> destroyQueue_;
    std::vector<GameObject*> destroyNow_, destroyAll_, destroyStack_;  // buffers kept between frames
    std::vector<GameObject*> activityChildren_;                        // activityChanged's children, nested calls above
    std::vector<Behaviour*> tapTargets_;                               // deliverTap's scripts, nested taps above
    std::string cloneName_;                                            // instantiate's "<template>(Clone)"
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_set<std::string, NameHash, std::equal_to<>> names_;
    std::vector<InputEvent> inputNow_;
    std::vector<Behaviour*> awakeQueue_;
    int buildDepth_ = 0;
    uint64_t nextSequence_ = 1;
    bool behavioursDirty_ = false;

    std::vector<Scheduled> schedules_;
    double earliestDue_ = 0;  // no schedule is due before this
    uint64_t nextScheduleSeq_ = 1;
    std::vector<Routine> routines_;

    std::map<std::string, TemplateFactory> templates_;
    std::map<std::string, std::vector<std::string>> folders_;
    std::map<std::string, SceneBuilder> scenes_;
    std::string sceneName_;
    std::string pendingScene_;
    std::function<void(World&)> sceneLoadedHook_;
    std::function<void(World&, const std::string&)> sceneLoadingHook_;
    std::function<void(const InputEvent&)> inputObserver_;

    std::vector<InputEvent> pendingInput_;
    KeyboardFocus focus_;
    bool pressedThisFrame_ = false;
    Vec2 pressPoint_{0.0f};

    float unscaledDeltaTime_ = 0;
    double gameTime_ = 0, unscaledTime_ = 0;
    double physicsAccumulator_ = 0;
    float timeScale_ = 1;
    uint64_t frame_ = 0;
    bool quitRequested_ = false;
    uint64_t spawned_ = 0;
    uint64_t structureVersion_ = 1;
    uint64_t transformStamp_ = 1;

    Renderer* renderer_ = nullptr;
    TraceSink* trace_ = nullptr;
};
