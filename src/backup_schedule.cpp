#include "backup_schedule.h"

#include <chrono>
#include <exception>
#include <iostream>
#include <thread>

#include "commands/auto_backup.h"

namespace quorvel {

void start_backup_schedule(commands::CommandWorker& worker, shell::Notifier& notifier)
{
    // A backup is due once a day; checking this often makes one at most half
    // an hour late, at the cost of reading one setting.
    static constexpr auto EVERY = std::chrono::minutes(30);
    std::thread([&worker, &notifier] {
        while (true) {
            worker.run([&notifier](commands::CommandContext const& context) {
                try {
                    commands::check_automatic_backup(context, notifier, std::cerr);
                } catch (std::exception const& error) {
                    std::cerr << "Automatic backup: " << error.what() << std::endl;
                }
            });
            std::this_thread::sleep_for(EVERY);
        }
    }).detach();
}

} // namespace quorvel
