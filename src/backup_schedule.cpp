#include "backup_schedule.h"

#include <chrono>
#include <exception>
#include <iostream>
#include <thread>
#include <utility>

#include "commands/app_state.h"
#include "commands/auto_backup.h"

namespace quorvel {

void start_backup_schedule(std::string db_path, shell::Notifier& notifier, shell::EventSink& events)
{
    std::thread([state = AppState { std::move(db_path) }, &notifier, &events] {
        // A backup is due once a day; checking this often makes one at most
        // half an hour late, at the cost of reading one setting.
        constexpr auto EVERY = std::chrono::minutes(30);
        while (true) {
            try {
                commands::check_automatic_backup(state, notifier, events, std::cerr);
            } catch (std::exception const& error) {
                std::cerr << "Automatic backup: " << error.what() << std::endl;
            }
            std::this_thread::sleep_for(EVERY);
        }
    }).detach();
}

} // namespace quorvel
