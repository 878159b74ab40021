#include "app/Application.h"

#include "app/BootImage.h"
#include "vm/Profile.h"
#include "files/PictureFile.h"
#include "files/SlotFiles.h"
#include "platform/ExecutableDirectory.h"
#include "ui/ApplicationFont.h"

#include <SFML/System/Sleep.hpp>

#include <algorithm>
#include <iostream>
#include <iterator>
#include <SFML/Window/Keyboard.hpp>

void loadApplicationFont()
{
    if (applicationFont)
        return;
    applicationFont = new sf::Font();
    // A missing font leaves the texts empty; the graphics library reports it.
    applicationFont->loadFromFile(Platform::resourceDirectory() + "/luximb.ttf");
}

Platform::Waveform machineWaveform(const Chip8::VirtualMachine& machine)
{
    if (!Chip8::runsXoChip(*machine.profile))
        return Platform::ToneGenerator::defaultWaveform;
    Platform::Waveform waveform{};
    std::copy(std::begin(machine.audioPattern), std::end(machine.audioPattern), waveform.pattern.begin());
    waveform.rate = Platform::Waveform::patternRate(machine.pitch);
    return waveform;
}

Application::FontLoader::FontLoader()
{
    loadApplicationFont();
}

Application::Application(SettingsLoad settings)
    : settingsLoad(std::move(settings)), database(programDatabasePath()), mainWindow(session),
      frontend(&mainWindow), dropTarget(mainWindow.systemHandle()), settingsPath(settingsFilePath())
{
    // A damaged settings file or database, or slots kept elsewhere, is told once; the
    // program goes on with defaults.
    std::string told;
    for (const std::string& problem :
         {settingsLoad.message, database.message(),
          Platform::saveStateFolderNotice(Platform::executableDirectory(), mainWindow.stateFolder())})
        if (!problem.empty()) {
            std::cerr << "chip8vm: " << problem << '\n';
            told += (told.empty() ? "" : " ") + problem;
        }
    if (!told.empty())
        mainWindow.showMessage(told);
    session.database = &database;
    session.settings = &settingsLoad.settings;
    session.onSettingsChanged = [this] { saveSettings(); };
    mainWindow.setKeyMap(settingsLoad.settings.keys);
    WindowWiring wiring;
    wiring.choices = {settingsLoad.settings.muted, settingsLoad.settings.volume,
                      settingsLoad.settings.pauseInBackground, settingsLoad.settings.reloadOnSave,
                      settingsLoad.settings.octoSyntax};
    wiring.setMuted = [this](bool muted) { setMuted(muted); };
    wiring.setVolume = [this](unsigned volume) { setVolume(volume); };
    wiring.setPauseInBackground = [this](bool pause) { remember(&Settings::pauseInBackground, pause); };
    wiring.setReloadOnSave = [this](bool reload) { remember(&Settings::reloadOnSave, reload); };
    wiring.setOctoSyntax = [this](bool on) { remember(&Settings::octoSyntax, std::optional<bool>(on)); };
    wiring.setKeys = [this](const KeyMap& keys) { remember(&Settings::keys, keys); };
    wiring.suspended = [this] { return suspended; };
    wiring.tonePlaying = [this] { return tonePlaying; };
    mainWindow.wire(std::move(wiring));
    sound.output.setMuted(settingsLoad.settings.muted);
    sound.output.setVolume(static_cast<int>(settingsLoad.settings.volume));

    // What a save or an encoding killed half-way left behind.
    removeSlotLeftovers(mainWindow.stateFolder());
    removeSettingsLeftovers(settingsPath);
    removePictureScratchLeftovers();

    session.setFrontend(&frontend);
    session.loadBuiltInProgram(std::vector<std::uint8_t>(bootImage.begin(), bootImage.end()));
    clock.restart();
}

void Application::run()
{
    sf::Clock passClock;
    while (true) {
        passClock.restart();
        if (runPass())
            return;
        // Wait for the next frame instead of spinning a core.
        const auto passed = static_cast<std::uint64_t>(passClock.getElapsedTime().asMicroseconds());
        sf::sleep(sf::microseconds(static_cast<sf::Int64>(MainLoopClock::pauseAfterPass(passed))));
    }
}

bool Application::runPass()
{
    if (endSignals.received())
        return true;
    if (beforePass && beforePass())
        return true;
    loopClock.pauseKey(mainWindow.hasKeyboardFocus() && sf::Keyboard::isKeyPressed(sf::Keyboard::Pause));
    const bool inBackground = settingsLoad.settings.pauseInBackground && !mainWindow.hasKeyboardFocus();
    suspended = !loopClock.running || inBackground;
    if (!suspended) {
        const auto elapsed = static_cast<std::uint64_t>(clock.restart().asMicroseconds());
        for (unsigned frames = loopClock.addElapsed(elapsed); frames > 0; --frames)
            mainWindow.runFrame();
    }
    // Once a pass, whatever the speed: the tone follows the sound timer frame by frame, and
    // the pattern and pitch are compared here rather than at each instruction that sets them.
    const Platform::Waveform waveform = machineWaveform(session.machine());
    if (waveform.pattern != sound.waveform.pattern || waveform.rate != sound.waveform.rate) {
        sound.output.setWaveform(waveform);
        sound.waveform = waveform;
    }
    // A machine waiting in the background is silent: the user went to another window.
    sound.output.setTone(session.machine().soundTimer > 0 && !inBackground);
    tonePlaying = sound.output.isTonePlaying();
    dropTarget.poll([this](const std::string& path) { return mainWindow.openProgramFile(path); });
    return mainWindow.update();
}

void Application::setMuted(bool muted)
{
    sound.output.setMuted(muted);
    remember(&Settings::muted, muted);
}

void Application::setVolume(unsigned volume)
{
    sound.output.setVolume(static_cast<int>(volume));
    remember(&Settings::volume, volume);
}

void Application::saveSettings()
{
    if (!settingsLoad.keep) // the file could not be read: replacing it would lose it
        return;
    if (const Chip8::Result saved = ::saveSettings(settingsPath, settingsLoad.settings); !saved)
        mainWindow.showMessage(saved.message());
}
