#include "platform/World.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/Audio.h"
#include "platform/Path.h"
#include "platform/Physics.h"
#include "platform/Platform.h"
#include "platform/Prefs.h"
#include "platform/Render.h"
#include "platform/ScreenLayout.h"

namespace {
constexpr double kTimeEpsilon = 1e-6;  // float frame steps summed in double land a hair short
}

bool handleAlive(const World* w, ObjectHandle h) { return w && w->isAlive(h); }

// ---- Task support ---------------------------------------------------------------------------

namespace taskdetail {
void noOwner() {
    std::fputs("greenwave: a routine with arguments must be started with startCoroutine()\n", stderr);
    std::abort();
}
void registerRoutine(Behaviour& owner, std::coroutine_handle<> h, void* promise) {
    owner.world().addRoutine(owner, h, promise);
}
double gameTimeOf(const Behaviour& owner) { return owner.world().time(); }
uint64_t frameOf(const Behaviour& owner) { return owner.world().frameCount(); }
}  // namespace taskdetail

// ---- Behaviour ------------------------------------------------------------------------------

void Behaviour::invoke(std::function<void()> op, float delay) { world().schedule(this, std::move(op), delay, 0); }

void Behaviour::invokeRepeating(std::function<void()> op, float firstDelay, float interval) {
    world().schedule(this, std::move(op), firstDelay, interval > 0 ? interval : 1e-4f);
}

void Behaviour::cancelInvoke() { world().cancelSchedules(this); }
bool Behaviour::isInvoking() const { return world().hasSchedules(this); }
void Behaviour::destroy(GameObject* o) { world().destroy(o); }

// ---- World ----------------------------------------------------------------------------------

World::World(Platform& platform, PreferenceStore& prefs, uint64_t seed)
    : platform_(platform), prefs_(prefs), random_(seed), physics_(std::make_unique<PhysicsWorld>(*this)) {
    slots_.push_back({});  // slot 0 is never used: index 0 with generation 0 means "none"
}

void World::applyQuality() { platform_.applyQuality(quality_); }
Resolution World::screenSize() const { return platform_.screenSize(); }

World::~World() {
    unloadScene();
    physics_.reset();
}

World::BuildScope::BuildScope(World& w) : w_(w) { ++w_.buildDepth_; }
World::BuildScope::~BuildScope() {
    if (--w_.buildDepth_ == 0) w_.flushAwake();
}

const std::string& World::nameText(std::string_view name) {
    auto it = names_.find(name);
    if (it == names_.end()) it = names_.emplace(name).first;
    return *it;
}

GameObject* World::createObject(std::string_view name, GameObject* parent) {
    uint32_t index;
    if (!freeSlots_.empty()) {
        index = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        index = static_cast<uint32_t>(slots_.size());
        slots_.push_back({});
    }
    Slot& s = slots_[index];
    s.object = std::make_unique<GameObject>(*this, nameText(name));
    GameObject* o = s.object.get();
    o->handle_ = {index, s.generation};
    if (live_.size() < slots_.size()) live_.resize(slots_.size(), 0);
    live_[index] = s.generation;
    o->sequence_ = nextSequence_++;
    objects_.push_back(o);
    nameTaken(*o);
    if (parent) o->transform_.setParent(parent, false);
    return o;
}

void World::destroy(GameObject* o) {
    if (!o || o->destroyPending_) return;
    o->destroyPending_ = true;
    ++activityVersion_;
    destroyQueue_.push_back(o);
}

GameObject* World::find(std::string_view name) const {
    // A remembered answer holds while it still answers to the name: no earlier object can have
    // come to answer meanwhile (nameTaken forgets the name), and newer objects come after it.
    for (const FindMemo& m : findMemo_) {
        if (m.name != name) continue;
        if (m.found.generation == 0) return nullptr;
        if (isAlive(m.found)) {
            GameObject* o = slots_[m.found.index].object.get();
            if (!o->destroyPending_ && o->activeInHierarchy() && *o->name_ == name) return o;
        }
        break;
    }
    GameObject* hit = nullptr;
    for (GameObject* o : objects_)
        if (*o->name_ == name && !o->destroyPending_ && o->activeInHierarchy()) {
            hit = o;
            break;
        }
    const ObjectHandle found = hit ? hit->handle_ : ObjectHandle{};
    for (FindMemo& m : findMemo_)
        if (m.name == name) {
            m.found = found;
            return hit;
        }
    constexpr size_t kMemoSize = 8;  // a handful of names: every made or renamed object is checked
    if (findMemo_.size() < kMemoSize) {
        findMemo_.push_back({std::string(name), found});
    } else {
        findMemo_[findMemoNext_] = {std::string(name), found};
        findMemoNext_ = (findMemoNext_ + 1) % kMemoSize;
    }
    return hit;
}

void World::forgetFound(std::string_view name) {
    for (FindMemo& m : findMemo_)
        if (m.name == name) m.found = ObjectHandle{~0u, ~0u};  // never alive: looked for again
}

GameObject* World::findIncludingInactive(std::string_view name) const {
    for (GameObject* o : objects_)
        if (*o->name_ == name && !o->destroyPending_) return o;
    return nullptr;
}

GameObject* World::findNth(std::string_view name, int k) const {
    for (GameObject* o : objects_)
        if (*o->name_ == name && !o->destroyPending_ && o->activeInHierarchy() && k-- == 0) return o;
    return nullptr;
}

std::vector<GameObject*> World::findAllWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    findAllWithTag(tag, out);
    return out;
}

void World::findAllWithTag(std::string_view tag, std::vector<GameObject*>& out) const {
    out.clear();
    const int id = knownTagId(tag);
    if (id < 0) return;
    // Most objects are untagged: only those are looked for in the whole list.
    const std::vector<GameObject*>& from = id == 0 ? objects_ : byTag_[static_cast<size_t>(id)];
    for (GameObject* o : from)
        if (o->tagId_ == id && !o->destroyPending_ && o->activeInHierarchy()) out.push_back(o);
}

const std::vector<GameObject*>& World::objectsTagged(std::string_view tag) const {
    const int id = knownTagId(tag);
    return id > 0 ? byTag_[static_cast<size_t>(id)] : noObjects_;
}

const std::vector<GameObject*> World::noObjects_;

int World::knownTagId(std::string_view tag) const {
    for (size_t i = 0; i < tagNames_.size(); ++i)
        if (tagNames_[i] == tag) return static_cast<int>(i);
    return -1;
}

int World::tagIdFor(std::string_view tag) {
    if (const int id = knownTagId(tag); id >= 0) return id;
    tagNames_.emplace_back(tag);
    byTag_.emplace_back();
    return static_cast<int>(tagNames_.size() - 1);
}

namespace {
constexpr size_t kListStart = 16;  // the first room of a per-class or per-tag list

bool earlierObject(const GameObject* a, const GameObject* b) { return a->sequence() < b->sequence(); }

// Puts `o` into a list kept in creation order (once); objects nearly always join as the newest.
void insertInOrder(std::vector<GameObject*>& list, GameObject* o) {
    auto at = list.empty() || earlierObject(list.back(), o)
                  ? list.end()
                  : std::lower_bound(list.begin(), list.end(), o, earlierObject);
    if (at == list.end() || *at != o) list.insert(at, o);
}

void eraseInOrder(std::vector<GameObject*>& list, GameObject* o) {
    auto at = std::lower_bound(list.begin(), list.end(), o, earlierObject);
    if (at != list.end() && *at == o) list.erase(at);
}
}  // namespace

void World::tagChanged(GameObject& o, int oldTagId) {
    ++activityVersion_;
    if (oldTagId > 0) eraseInOrder(byTag_[static_cast<size_t>(oldTagId)], &o);
    if (o.tagId_ > 0) {
        std::vector<GameObject*>& list = byTag_[static_cast<size_t>(o.tagId_)];
        if (list.capacity() == 0) list.reserve(kListStart);
        insertInOrder(list, &o);
    }
}

void World::componentAdded(GameObject& o, int classIndex) {
    ++activityVersion_;
    if (classIndex < 0) return;
    const size_t k = static_cast<size_t>(classIndex);
    if (k >= byClass_.size()) byClass_.resize(k + 1);
    // Room for a few from the start: a class of which only a handful are ever out (a fire
    // engine's lights) would otherwise take a new buffer at its second, third and fifth.
    if (byClass_[k].capacity() == 0) byClass_[k].reserve(kListStart);
    insertInOrder(byClass_[k], &o);
}

// ---- templates ----

void World::registerTemplate(const std::string& name, TemplateFactory factory) {
    templates_[name] = std::move(factory);
}

void World::registerFolder(const std::string& folder, std::vector<std::string> names) {
    folders_[folder] = std::move(names);
}

std::vector<Template> World::loadAll(const std::string& folder) const {
    std::vector<Template> out;
    auto it = folders_.find(folder);
    if (it == folders_.end()) return out;
    for (const auto& n : it->second) out.push_back(Template{n});
    return out;
}

GameObject* World::instantiate(const Template& t, const Vec3& position, const Quat& rotation, GameObject* parent) {
    auto it = templates_.find(t.name);
    if (it == templates_.end()) return nullptr;
    BuildScope scope(*this);
    GameObject* root = it->second(*this);
    if (!root) return nullptr;
    cloneName_.assign(t.name).append("(Clone)");
    root->setName(cloneName_);
    root->instantiatedRoot_ = true;
    root->transform_.setPosition(position);
    root->transform_.setRotation(rotation);
    if (parent) root->transform_.setParent(parent, true);
    ++spawned_;
    if (trace_) {
        const Vec3 p = root->transform_.position();
        trace("spawn", {{"name", *root->name_}, {"tag", root->tag_}, {"pos", {p.x, p.y, p.z}}});
    }
    return root;
}

// ---- scenes ----

void World::registerScene(const std::string& name, SceneBuilder builder) { scenes_[name] = std::move(builder); }

std::vector<std::string> World::sceneNames() const {
    std::vector<std::string> out;
    for (const auto& [n, b] : scenes_) out.push_back(n);
    return out;
}

void World::loadScene(const std::string& name) {
    if (scenes_.count(name)) {
        pendingScene_ = name;
        return;
    }
    // A request for a scene the content does not have: the current scene stays, and it is said.
    std::cerr << "greenwave: no scene named '" << name << "' to load (its content is missing)\n";
    if (trace_) trace("sceneMissing", {{"name", name}});
}

void World::loadSceneNow(const std::string& requested) {
    // A copy: the request may be pendingScene_ itself, which is cleared below.
    const std::string name = requested;
    auto it = scenes_.find(name);
    if (it == scenes_.end()) return;
    pendingScene_.clear();
    unloadScene();
    if (sceneLoadingHook_) sceneLoadingHook_(*this, name);
    sceneName_ = name;
    {
        BuildScope scope(*this);
        it->second(*this);
        if (sceneLoadedHook_) sceneLoadedHook_(*this);
    }
    if (trace_) trace("scene", {{"name", name}});
}

void World::unloadScene() {
    for (GameObject* o : objects_)
        if (!o->transform_.parent_) destroy(o);
    flushDestroys();
    findMemo_.clear();
    findMemoNext_ = 0;
    schedules_.clear();
    for (auto& r : routines_)
        if (!r.dead) r.handle.destroy();
    routines_.clear();
    physics_->clear();
}

// ---- behaviours and activity ----

void World::behaviourAdded(Behaviour* b) {
    b->sequence_ = nextSequence_++;
    auto pos = std::upper_bound(behaviours_.begin(), behaviours_.end(), b, [](const Behaviour* x, const Behaviour* y) {
        return x->executionOrder() < y->executionOrder();
    });
    behaviours_.insert(pos, b);
    if (b->hasUpdate_) updatersDirty_ = true;
    unstarted_.push_back(b);
    if (b->hasGui_) guiListDirty_ = true;
    if (buildDepth_ > 0) {
        awakeQueue_.push_back(b);
    } else {
        awakeBehaviour(b);
    }
}

void World::awakeBehaviour(Behaviour* b) {
    if (b->awoken_ || b->dead_ || !b->gameObject()->activeInHierarchy()) return;
    b->awoken_ = true;
    b->Awake();
    if (!b->dead_ && b->isActiveAndEnabled() && !b->lastActive_) {
        b->lastActive_ = true;
        b->OnEnable();
    }
}

void World::flushAwake() {
    for (size_t i = 0; i < awakeQueue_.size(); ++i) awakeBehaviour(awakeQueue_[i]);
    awakeQueue_.clear();
}

void World::activityChanged(GameObject& o) {
    ++activityVersion_;
    for (auto& c : o.components_) {
        Component* comp = c.get();
        const bool now = comp->isActiveAndEnabled() && !o.destroyPending_;
        if (Behaviour* b = comp->asBehaviour_) {
            if (b->dead_) continue;
            if (!b->awoken_) {
                if (buildDepth_ == 0) awakeBehaviour(b);
                continue;
            }
            if (now != b->lastActive_) {
                b->lastActive_ = now;
                if (now) {
                    b->OnEnable();
                } else {
                    b->OnDisable();
                }
            }
        } else if (now != comp->lastActive_) {
            comp->lastActive_ = now;
            comp->onActivityChanged(now);
        }
    }
    // The children as they are now (a hook may add or remove some), on a buffer kept for the
    // purpose: a nested call puts its own above ours and takes them off again.
    const size_t from = activityChildren_.size();
    activityChildren_.insert(activityChildren_.end(), o.transform_.children_.begin(), o.transform_.children_.end());
    const size_t to = activityChildren_.size();
    for (size_t i = from; i < to; ++i) activityChanged(*activityChildren_[i]);
    activityChildren_.resize(from);
}

// ---- the frame ----

void World::step(float realDt) {
    ++frame_;
    unscaledDeltaTime_ = realDt;
    deltaTime_ = realDt * timeScale_;
    unscaledTime_ += realDt;
    gameTime_ += deltaTime_;

    profilePhase(FrameProfile::Input);
    processInput();  // 1
    profilePhase(FrameProfile::Starts);
    runStarts();           // 2
    if (timeScale_ > 0) {  // 3
        physicsAccumulator_ += deltaTime_;
        const double fixed = physics_->fixedDeltaTime;
        int steps = 0;
        while (physicsAccumulator_ + kTimeEpsilon >= fixed && steps < 8) {
            physicsAccumulator_ -= fixed;
            physics_->step(physics_->fixedDeltaTime);
            ++steps;
        }
        if (steps == 8) physicsAccumulator_ = 0;  // never spiral after a long hitch
    }
    profilePhase(FrameProfile::Updates);
    runUpdates();  // 4
    profilePhase(FrameProfile::Schedules);
    runSchedules();  // 5
    runRoutines();
    profilePhase(FrameProfile::Destroys);
    flushDestroys();  // 6
    if (!pendingScene_.empty()) loadSceneNow(pendingScene_);
    profilePhase(FrameProfile::Gui);
    advanceAudio();
    runGui();  // 7
    profilePhase(FrameProfile::Render);
    if (renderer_) renderer_->render(*this);
    if (profiling_) {
        switchPhase(FrameProfile::Between);
        ++profile_.frames;
    }
}

const char* FrameProfile::name(Phase p) {
    static const char* const names[kPhases] = {"input",  "starts",  "physicsSync",  "collision",
                                               "events", "updates", "schedules",    "destroys",
                                               "gui",    "render",  "betweenFrames"};
    return p >= 0 && p < kPhases ? names[p] : "?";
}

namespace {
int64_t steadyNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
}  // namespace

void World::setProfiling(bool on) {
    profiling_ = on;
    profile_ = FrameProfile{};
    phase_ = FrameProfile::Between;
    phaseStart_ = steadyNanoseconds();
}

void World::switchPhase(FrameProfile::Phase p) {
    const int64_t now = steadyNanoseconds();
    profile_.seconds[phase_] += static_cast<double>(now - phaseStart_) * 1e-9;
    phase_ = p;
    phaseStart_ = now;
}

void World::processInput() {
    input_.beginFrame();
    pressedThisFrame_ = false;
    // This frame's events; the queue keeps a buffer for the next frame's (a nested step, which no
    // game does, finds the buffer taken and makes its own).
    std::vector<InputEvent> events;
    events.swap(inputNow_);
    events.clear();
    events.swap(pendingInput_);
    for (auto& e : events) {
        switch (e.kind) {
            case InputEvent::Kind::Key: {
                input_.keyDown(e.key);
                if (inputObserver_ && e.key == Key::Escape) inputObserver_(e);
                if (e.key == Key::Escape || e.key == Key::F11 || e.key == Key::Unknown) {
                    if (trace_)
                        trace("input", {{"kind", "key"}, {"target", e.key == Key::Escape ? "escape" : "other"}});
                    break;
                }
                // Focus moves change nothing in the game; what Enter taps is observed as a tap.
                const std::string focused = focus_.handle(*this, e.key);
                if (trace_) trace("input", {{"kind", "key"}, {"target", keyName(e.key)}, {"focus", focused}});
                break;
            }
            case InputEvent::Kind::Press: {
                const Resolution sz = screenSize();
                handlePress(e.screenPoint.value_or(Vec2(sz.width * 0.5f, sz.height * 0.5f)), e.screenPoint.has_value());
                break;
            }
            case InputEvent::Kind::Tap: {
                GameObject* o = findNth(e.target, e.targetIndex);
                const Resolution sz = screenSize();
                Vec2 pt(sz.width * 0.5f, sz.height * 0.5f);
                if (o)
                    if (Camera* cam = mainCamera()) {
                        const Vec3 s = cam->worldToScreenPoint(o->transform_.position());
                        pt = Vec2(s.x, sz.height - s.y);
                    }
                input_.press(pt);
                pressedThisFrame_ = true;
                pressPoint_ = pt;
                if (o) observeInput(InputEvent::Kind::Tap, o);
                else observeInput(InputEvent::Kind::Press, nullptr);
                if (o) deliverTap(*o);
                if (trace_) trace("input", {{"kind", "tap"}, {"target", e.target}, {"hit", o != nullptr}});
                break;
            }
            case InputEvent::Kind::Button: {
                GameObject* found = nullptr;
                int k = e.targetIndex;
                for (GameObject* o : objects_) {
                    if (*o->name_ != e.target || o->destroyPending_ || !o->activeInHierarchy()) continue;
                    auto* b = o->getComponent<UiButton>();
                    if (b && b->enabled() && k-- == 0) {
                        found = o;
                        break;
                    }
                }
                const Resolution sz = screenSize();
                Vec2 pt(sz.width * 0.5f, sz.height * 0.5f);
                if (found)
                    if (auto* r = found->getComponent<UiRect>()) {
                        const Rect rc = r->screenRect(sz.width, sz.height);
                        pt = Vec2(rc.x + rc.width * 0.5f, rc.y + rc.height * 0.5f);
                    }
                input_.press(pt);
                pressedThisFrame_ = true;
                pressPoint_ = pt;
                observeInput(found ? InputEvent::Kind::Button : InputEvent::Kind::Press, found);
                if (found) {
                    auto* b = found->getComponent<UiButton>();
                    if (b->onClick) b->onClick();
                }
                if (trace_) trace("input", {{"kind", "button"}, {"target", e.target}, {"hit", found != nullptr}});
                break;
            }
        }
    }
    events.clear();
    inputNow_.swap(events);
}

void World::handlePress(const Vec2& pt, bool aimed) {
    input_.press(pt);
    pressedThisFrame_ = true;
    pressPoint_ = pt;
    bool hit = false;
    std::string target;
    const GameObject* reached = nullptr;
    if (aimed) {
        if (GameObject* button = pressUiButton(pt)) {
            hit = true;
            target = "button";
            reached = button;
        } else if (GameObject* o = tapAreaAt(pt)) {
            hit = true;
            target = o->name();
            reached = o;
            // The index is taken before the tap: its handler may destroy or add objects.
            observeInput(InputEvent::Kind::Tap, o);
            deliverTap(*o);
        }
    }
    if (!reached) observeInput(InputEvent::Kind::Press, nullptr);
    if (trace_) trace("input", {{"kind", "press"}, {"target", target}, {"hit", hit}});
}

void World::pressAt(const Vec2& screenPoint) { handlePress(screenPoint, true); }

std::optional<Rect> World::focusRect(Resolution view) { return focus_.rect(*this, view); }

void World::deliverTap(GameObject& o) {
    if (!o.activeInHierarchy() || o.destroyPending_) return;
    // The object's scripts as they are now, on a kept buffer (a tap handler that taps again puts
    // its own above these and takes them off again).
    const size_t from = tapTargets_.size();
    forEachBehaviour(o, [&](Behaviour& b) {
        if (b.isActiveAndEnabled()) tapTargets_.push_back(&b);
    });
    const size_t to = tapTargets_.size();
    for (size_t i = from; i < to; ++i)
        if (!tapTargets_[i]->dead_) tapTargets_[i]->OnMouseDown();
    tapTargets_.resize(from);
}

GameObject* World::pressUiButton(const Vec2& pt) {
    // The topmost button whose tap area holds the point: its picture may be smaller.
    GameObject* top = nullptr;
    for (const ScreenTappable& t : tappables(*this, screenSize()))
        if (t.onScreenButton && t.rect.contains(pt)) top = t.object;
    if (!top) return nullptr;
    // Told before the click: the click may destroy the button or add another of its name.
    observeInput(InputEvent::Kind::Button, top);
    auto* b = top->getComponent<UiButton>();
    if (b && b->onClick) b->onClick();
    return top;
}

int World::indexAmongNamed(const GameObject& target, bool buttonsOnly) const {
    int k = 0;
    for (const GameObject* o : objects_) {
        if (o == &target) return k;
        // One copy per name (nameText): the same text is the same pointer.
        if (o->name_ != target.name_ || o->destroyPending_ || !o->activeInHierarchy()) continue;
        if (buttonsOnly) {
            auto* b = o->getComponent<UiButton>();
            if (!b || !b->enabled()) continue;
        }
        ++k;
    }
    return k;
}

void World::observeInput(InputEvent::Kind kind, const GameObject* target) {
    if (!inputObserver_) return;
    InputEvent e;
    e.kind = kind;
    if (target && kind != InputEvent::Kind::Press) {
        e.target = *target->name_;
        e.targetIndex = indexAmongNamed(*target, kind == InputEvent::Kind::Button);
    }
    inputObserver_(e);
}

void World::setClockState(const ClockState& c) {
    frame_ = c.frame;
    gameTime_ = c.time;
    unscaledTime_ = c.unscaledTime;
    physicsAccumulator_ = c.physicsAccumulator;
    timeScale_ = c.timeScale < 0 ? 0 : c.timeScale;
}

// A press goes to the tappable object whose tap area holds it (the area is at least a fingertip
// wide, even where the object looks smaller); where areas meet, to the one centred nearest.
GameObject* World::tapAreaAt(const Vec2& pt) {
    GameObject* best = nullptr;
    float bestD = 0, bestDepth = 0;
    for (const ScreenTappable& t : tappables(*this, screenSize())) {
        if (t.onScreenButton || !t.rect.contains(pt)) continue;
        const float dx = t.rect.x + t.rect.width * 0.5f - pt.x, dy = t.rect.y + t.rect.height * 0.5f - pt.y;
        const float d = dx * dx + dy * dy;
        if (!best || d < bestD || (d == bestD && t.depth < bestDepth)) {
            best = t.object;
            bestD = d;
            bestDepth = t.depth;
        }
    }
    return best;
}

void World::runStarts() {
    if (unstarted_.empty()) return;
    // In execution order; behaviours on inactive objects wait until they are activated.
    std::vector<Behaviour*> pending, waiting;
    pending.swap(startsPending_);
    waiting.swap(startsWaiting_);
    pending.clear();
    waiting.clear();
    for (Behaviour* b : unstarted_) {
        if (b->dead_ || b->started_) continue;
        (b->awoken_ && b->isActiveAndEnabled() ? pending : waiting).push_back(b);
    }
    unstarted_.swap(waiting);
    // In execution order, creation order among equals: unstarted_ is in creation order, so this is
    // the stable order by execution order (std::stable_sort would take a buffer from the heap).
    std::sort(pending.begin(), pending.end(), [](const Behaviour* x, const Behaviour* y) {
        const int ox = x->executionOrder(), oy = y->executionOrder();
        return ox != oy ? ox < oy : x->sequence_ < y->sequence_;
    });
    for (Behaviour* b : pending) {
        if (b->dead_ || b->started_) continue;
        b->started_ = true;
        b->Start();
    }
    // The buffers are kept for the next frame (a Start that ran a nested step left its own there).
    startsPending_.swap(pending);
    startsWaiting_.swap(waiting);
}

void World::runUpdates() {
    // Behaviours added during the loop are inserted into behaviours_, so walk a snapshot; they have
    // not started yet and would be skipped anyway. The snapshot's buffer is kept between frames
    // (a nested step, which no game does, gets its own).
    if (updatersDirty_) {
        updaters_.clear();
        for (Behaviour* b : behaviours_)
            if (b->hasUpdate_) updaters_.push_back(b);
        updatersDirty_ = false;
    }
    std::vector<Behaviour*> nested;
    std::vector<Behaviour*>& snapshot = updatesRunning_ ? nested : updateSnapshot_;
    // Grown as the list itself grows (a plain assign would take a buffer of the exact size from
    // the heap each time the city is busier than ever before).
    if (snapshot.capacity() < updaters_.size()) snapshot.reserve(updaters_.capacity());
    snapshot.assign(updaters_.begin(), updaters_.end());
    const bool outer = !updatesRunning_;
    updatesRunning_ = true;
    // A busy city's scripts and their objects lie all over memory: while one runs, the script
    // eight ahead and the object of the one four ahead are asked for (hints only; the flags
    // below are read when their turn comes, after whatever the scripts before did).
    const size_t n = snapshot.size();
    Behaviour* const* list = snapshot.data();
    for (size_t k = 0; k < n; ++k) {
        if (k + 8 < n) __builtin_prefetch(list[k + 8]);
        if (k + 4 < n) __builtin_prefetch(list[k + 4]->owner_);
        Behaviour* b = list[k];
        if (b->started_ && !b->dead_ && b->isActiveAndEnabled()) b->Update();
    }
    if (outer) updatesRunning_ = false;
}

void World::schedule(Behaviour* owner, std::function<void()> op, float delay, float interval) {
    const double due = gameTime_ + std::max(0.0f, delay);
    schedules_.push_back(
        Scheduled{owner, owner->gameObject()->handle(), std::move(op), due, interval, nextScheduleSeq_++});
    earliestDue_ = std::min(earliestDue_, due);
}

void World::cancelSchedules(const Behaviour* owner) {
    for (auto& s : schedules_)
        if (s.owner == owner) s.cancelled = true;
}

bool World::hasSchedules(const Behaviour* owner) const {
    for (const auto& s : schedules_)
        if (s.owner == owner && !s.cancelled) return true;
    return false;
}

void World::runSchedules() {
    // Most frames nothing is due: the list is not looked through then (cancelled entries wait
    // for the next frame that runs one).
    if (earliestDue_ > gameTime_ + kTimeEpsilon) return;
    for (int guard = 0; guard < 10000; ++guard) {
        size_t best = schedules_.size();
        for (size_t i = 0; i < schedules_.size(); ++i) {
            const auto& s = schedules_[i];
            if (s.cancelled || s.due > gameTime_ + kTimeEpsilon) continue;
            if (best == schedules_.size() || s.due < schedules_[best].due ||
                (s.due == schedules_[best].due && s.seq < schedules_[best].seq))
                best = i;
        }
        if (best == schedules_.size()) break;
        Scheduled& s = schedules_[best];
        if (!isAlive(s.handle) || s.owner->dead_) {
            s.cancelled = true;
            continue;
        }
        const uint64_t seq = s.seq;
        std::function<void()> op = s.op;
        if (s.interval > 0) {
            s.due += s.interval;
        } else {
            s.cancelled = true;
        }
        op();
        (void)seq;
    }
    schedules_.erase(
        std::remove_if(schedules_.begin(), schedules_.end(), [](const Scheduled& s) { return s.cancelled; }),
        schedules_.end());
    earliestDue_ = std::numeric_limits<double>::infinity();
    for (const Scheduled& s : schedules_) earliestDue_ = std::min(earliestDue_, s.due);
}

void World::addRoutine(Behaviour& owner, std::coroutine_handle<> h, void* promise) {
    routines_.push_back(Routine{h, promise, owner.gameObject()->handle()});
}

void World::runRoutines() {
    const size_t n = routines_.size();
    for (size_t i = 0; i < n; ++i) {
        if (routines_[i].dead) continue;
        std::coroutine_handle<> h = routines_[i].handle;
        if (!isAlive(routines_[i].owner)) {
            routines_[i].dead = true;
            h.destroy();
            continue;
        }
        if (h.done()) {
            routines_[i].dead = true;
            h.destroy();
            continue;
        }
        auto* p = static_cast<Task::promise_type*>(routines_[i].promise);
        bool ready = false;
        switch (p->wait) {
            case Task::promise_type::Wait::Seconds: ready = gameTime_ + kTimeEpsilon >= p->resumeAt; break;
            case Task::promise_type::Wait::Frame: ready = frame_ > p->resumeAfter; break;
            case Task::promise_type::Wait::None: ready = false; break;
        }
        if (!ready) continue;
        p->wait = Task::promise_type::Wait::None;
        h.resume();
        if (h.done()) {
            routines_[i].dead = true;
            h.destroy();
        }
    }
    // Routines that finished without ever waiting are done at once.
    for (auto& r : routines_)
        if (!r.dead && r.handle.done()) {
            r.dead = true;
            r.handle.destroy();
        }
    routines_.erase(std::remove_if(routines_.begin(), routines_.end(), [](const Routine& r) { return r.dead; }),
                    routines_.end());
}

void World::flushDestroys() {
    if (destroyQueue_.empty()) return;
    // The lists' buffers are kept between frames (a destroy handler that loads a scene at once
    // runs a flush of its own inside this one: it finds them taken and makes its own).
    std::vector<GameObject*> queue, all, stack;
    queue.swap(destroyNow_);
    all.swap(destroyAll_);
    stack.swap(destroyStack_);
    while (!destroyQueue_.empty()) {
        queue.clear();
        queue.swap(destroyQueue_);
        // Gather whole subtrees; an object may be queued and also be below a queued object.
        all.clear();
        stack.assign(queue.begin(), queue.end());
        while (!stack.empty()) {
            GameObject* o = stack.back();
            stack.pop_back();
            if (o->gathered_) continue;
            o->gathered_ = true;
            all.push_back(o);
            o->destroyPending_ = true;
            for (GameObject* c : o->transform_.children_) stack.push_back(c);
        }
        ++activityVersion_;  // the children are being destroyed too from here on
        for (GameObject* o : all) {
            if (o->instantiatedRoot_ && trace_) trace("destroy", {{"name", *o->name_}, {"tag", o->tag_}});
            for (auto& c : o->components_) {
                if (Behaviour* b = c->asBehaviour_; b && !b->dead_) {
                    if (b->awoken_) b->OnDestroy();
                    b->dead_ = true;
                }
            }
        }
        for (GameObject* o : all) {
            for (auto& c : o->components_) c->onDetached();
            for (auto& s : schedules_)
                if (s.handle == o->handle_) s.cancelled = true;
            for (auto& r : routines_)
                if (!r.dead && r.owner == o->handle_) {
                    r.dead = true;
                    r.handle.destroy();
                }
        }
        for (GameObject* o : all) {
            if (GameObject* p = o->transform_.parent_; p && !p->destroyPending_) {
                auto& sib = p->transform_.children_;
                sib.erase(std::remove(sib.begin(), sib.end(), o), sib.end());
            }
        }
        behaviours_.erase(std::remove_if(behaviours_.begin(), behaviours_.end(), [](Behaviour* b) { return b->dead_; }),
                          behaviours_.end());
        updatersDirty_ = true;
        unstarted_.erase(std::remove_if(unstarted_.begin(), unstarted_.end(), [](Behaviour* b) { return b->dead_; }),
                         unstarted_.end());
        guiListDirty_ = true;
        awakeQueue_.erase(std::remove_if(awakeQueue_.begin(), awakeQueue_.end(), [](Behaviour* b) { return b->dead_; }),
                          awakeQueue_.end());
        objects_.erase(
            std::remove_if(objects_.begin(), objects_.end(), [](GameObject* o) { return o->destroyPending_; }),
            objects_.end());
        for (GameObject* o : all) {
            for (const auto& c : o->components_)
                if (c->classIndex_ >= 0) eraseInOrder(byClass_[static_cast<size_t>(c->classIndex_)], o);
            if (o->tagId_ > 0) eraseInOrder(byTag_[static_cast<size_t>(o->tagId_)], o);
        }
        for (GameObject* o : all) {
            const uint32_t idx = o->handle_.index;
            live_[idx] = 0;
            slots_[idx].object.reset();
            ++slots_[idx].generation;
            if (slots_[idx].generation == 0) slots_[idx].generation = 1;
            freeSlots_.push_back(idx);
        }
    }
    queue.clear();
    all.clear();
    destroyNow_.swap(queue);
    destroyAll_.swap(all);
    destroyStack_.swap(stack);
}

void World::audioSourceAdded(AudioSource* s) { audioSources_.push_back(s); }

void World::audioSourceRemoved(AudioSource* s) {
    platform_.audio().sourceGone(*s);
    audioSources_.erase(std::remove(audioSources_.begin(), audioSources_.end(), s), audioSources_.end());
}

void World::soundStarted(const AudioSource& s) {
    if (trace_) trace("sound", {{"clip", s.clip ? s.clip->name : ""}, {"object", s.gameObject()->name()}});
}

void World::advanceAudio() {
    for (AudioSource* s : audioSources_) s->advance(unscaledDeltaTime_);
}

void World::runGui() {
    gui_.beginFrame();
    if (guiListDirty_) {
        guiBehaviours_.clear();
        for (Behaviour* b : behaviours_)
            if (b->hasGui_) guiBehaviours_.push_back(b);
        guiListDirty_ = false;
    }
    std::vector<Behaviour*> guiBehaviours;
    guiBehaviours.swap(guiNow_);
    guiBehaviours.clear();
    for (Behaviour* b : guiBehaviours_)
        if (b->started_ && !b->dead_ && b->isActiveAndEnabled()) guiBehaviours.push_back(b);
    if (pressedThisFrame_) {
        GuiEvent e{GuiEvent::Type::MouseDown, pressPoint_};
        for (Behaviour* b : guiBehaviours)
            if (!b->dead_) b->OnGUI(e);
    }
    GuiEvent repaint{GuiEvent::Type::Repaint, pressPoint_};
    for (Behaviour* b : guiBehaviours)
        if (!b->dead_) b->OnGUI(repaint);
    guiNow_.swap(guiBehaviours);
}

// The first camera, in object creation order, that is enabled, is the first camera of a live
// active object, and carries the MainCamera tag; failing that, the first such camera untagged.
// Scenes hold one or two cameras, so this runs over them rather than over every object.
Camera* World::mainCamera() const {
    // Asked for many times a frame (labels that follow vehicles, tap areas): the answer is kept
    // until something it depends on changes (activity, enabled flags, tags, components, destroys).
    if (mainCameraAt_ == activityVersion_) return mainCamera_;
    mainCameraAt_ = activityVersion_;
    mainCamera_ = findMainCamera();
    return mainCamera_;
}

Camera* World::findMainCamera() const {
    Camera* tagged = nullptr;
    Camera* first = nullptr;
    auto earlier = [](const Camera* a, const Camera* b) {
        return !b || a->gameObject()->sequence_ < b->gameObject()->sequence_;
    };
    for (Camera* c : cameras_) {
        GameObject* o = c->gameObject();
        if (o->destroyPending_ || !c->enabled() || !o->activeInHierarchy()) continue;
        if (o->getComponent<Camera>() != c) continue;
        if (o->tag_ == "MainCamera" && earlier(c, tagged)) tagged = c;
        if (earlier(c, first)) first = c;
    }
    return tagged ? tagged : first;
}

void World::cameraRemoved(Camera* c) {
    cameras_.erase(std::remove(cameras_.begin(), cameras_.end(), c), cameras_.end());
    ++activityVersion_;
}

void World::quit() {
    if (!quitRequested_ && trace_) trace("quit", nlohmann::json::object());
    quitRequested_ = true;
}

void World::openURL(const std::string& uri) {
    if (trace_) trace("uri", {{"uri", uri}});
    platform_.openURL(uri);
}

void World::adsInitialize(const std::string& gameId, bool testMode) {
    if (trace_) trace("ad", {{"op", "init"}, {"placement", ""}});
    platform_.ads().initialize(gameId, testMode);
}

void World::adsShow(const std::string& placement) {
    if (trace_) trace("ad", {{"op", "show"}, {"placement", placement}});
    platform_.ads().show(placement);
}

void World::trace(const char* ev, const nlohmann::json& fields) {
    if (trace_) trace_->event(ev, fields);
}
