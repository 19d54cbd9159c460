// AudioSystem: backend ownership, mixer attachment, time stamps.
#include "engine/audio/audio_system.h"

#include "engine/audio/null_audio_backend.h"
#include "engine/engine.h"

#include <algorithm>

namespace engine {

// Connects sources and mixers to one backend, starting with the null one so that backend() always
// has something to return. Mixers are listed weakly and reach the system through a weak link, so
// neither side keeps the other alive. Parameter changes come in through OnMixerParameter, which
// stamps them with the current frame and passes them on.
AudioSystem::AudioSystem(Engine& engine)
    : engine_(engine),
      backend_(std::make_unique<NullAudioBackend>()),
      link_(std::make_shared<AudioSystemLink>(AudioSystemLink{this})) {}

AudioSystem::~AudioSystem() = default;

AudioSystem& AudioSystem::Of(Engine& engine) {
  if (auto* found = engine.container().TryResolve<AudioSystem>()) return *found;
  return engine.container().BindNew(std::make_unique<AudioSystem>(engine));
}

AudioSystem* AudioSystem::Find(Engine& engine) {
  return engine.container().TryResolve<AudioSystem>();
}

void AudioSystem::SetBackend(std::unique_ptr<AudioBackend> backend) {
  backend_ = backend ? std::move(backend) : std::make_unique<NullAudioBackend>();
  std::erase_if(mixers_, [](const std::weak_ptr<AudioMixer>& m) { return m.expired(); });
  // Sent directly, because AudioMixer::Attach returns early when the link has not changed.
  for (auto& weak : mixers_)
    if (auto mixer = weak.lock())
      for (const auto& p : mixer->parameters()) OnMixerParameter(*mixer, p);
}

NullAudioBackend* AudioSystem::recorder() {
  return dynamic_cast<NullAudioBackend*>(backend_.get());
}

std::shared_ptr<AudioMixer> AudioSystem::CreateMixer(std::string name) {
  auto mixer = AudioMixer::Create(std::move(name));
  Attach(*mixer);
  return mixer;
}

void AudioSystem::Attach(AudioMixer& mixer) {
  // Sources call this on every play with a group, so a mixer already listed must not be added or
  // replayed again.
  if (mixer.attached() &&
      std::any_of(mixers_.begin(), mixers_.end(),
                  [&](const std::weak_ptr<AudioMixer>& m) { return m.lock().get() == &mixer; }))
    return;
  // weak_from_this is empty unless a shared_ptr owns the mixer.
  mixers_.push_back(mixer.weak_from_this());
  mixer.Attach(link_);
}

AudioStamp AudioSystem::Now() const {
  return {engine_.time().time, engine_.time().frameCount};
}

void AudioSystem::OnMixerParameter(const AudioMixer& mixer, const AudioMixer::Parameter& p) {
  backend_->SetMixerParameter(AudioMixerChange{&mixer, p.group, p.name, p.target, p.value, Now()});
}

}  // namespace engine
