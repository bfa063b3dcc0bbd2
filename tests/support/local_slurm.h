// A Slurm cluster of one node on this machine, started by a test and ended by its process ids:
// munged with its own key and socket, slurmctld and slurmd in the foreground, every file of them
// in a folder of the test's. Jobs run as the user who submits them.
#pragma once

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "e2e/process.h"

class LocalSlurm {
  public:
    // Starts the three servers and waits until the node takes jobs; Problem() says what stopped
    // it otherwise.
    explicit LocalSlurm(const std::filesystem::path& folder) : folder_(folder) {
        namespace fs = std::filesystem;
        for (const char* program : {"/usr/sbin/munged", "/usr/sbin/slurmctld", "/usr/sbin/slurmd",
                                    "/usr/bin/sbatch", "/usr/bin/sinfo"}) {
            if (!fs::exists(program)) {
                problem_ = std::string(program) +
                           " is missing: install slurmctld, slurmd, slurm-client and munge "
                           "(scripts/install-deps --tests)";
                return;
            }
        }
        // slurmd starts each job as the user who submitted it, which only root may do.
        if (geteuid() != 0) {
            problem_ = "slurmd must run as root to start jobs, and the tests run as another user";
            return;
        }
        fs::create_directories(folder_ / "state");
        fs::create_directories(folder_ / "spool");
        const fs::path key = folder_ / "munge.key";
        {
            std::ofstream out(key, std::ios::binary);
            std::ifstream random("/dev/urandom", std::ios::binary);
            std::vector<char> bytes(1024);
            random.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        }
        fs::permissions(key, fs::perms::owner_read | fs::perms::owner_write,
                        fs::perm_options::replace);
        const std::string socket = (folder_ / "munge.sock").string();
        munged_ = Start("/usr/sbin/munged",
                        {"--foreground", "--force", "--key-file=" + key.string(),
                         "--socket=" + socket, "--pid-file=" + (folder_ / "munged.pid").string(),
                         "--seed-file=" + (folder_ / "munge.seed").string(),
                         "--log-file=" + (folder_ / "munged.log").string()});
        if (!WaitFor([&] { return fs::exists(socket); }, std::chrono::seconds(10))) {
            problem_ = "munged did not open its socket:\n" + munged_->Output();
            return;
        }
        WriteConfig(socket);
        slurmctld_ = Start("/usr/sbin/slurmctld", {"-D", "-i", "-f", conf_.string()});
        slurmd_ = Start("/usr/sbin/slurmd", {"-D", "-f", conf_.string(), "-N", "localhost"});
        const bool idle = WaitFor(
            [&] {
                return CommandOutput("SLURM_CONF='" + conf_.string() +
                                     "' sinfo -h -n localhost -o %T 2>/dev/null") == "idle";
            },
            std::chrono::seconds(60));
        if (!idle) {
            problem_ = "the node did not come up idle:\nslurmctld: " + slurmctld_->Output() +
                       "\nslurmd: " + slurmd_->Output();
        }
    }

    ~LocalSlurm() {
        // Reverse order: the node, its controller, then the credentials they both use.
        for (std::unique_ptr<ChildProcess>* server : {&slurmd_, &slurmctld_, &munged_}) {
            if (!*server) continue;
            if ((*server)->Running()) kill((*server)->Pid(), SIGTERM);
            (*server)->Wait(std::chrono::seconds(20));
        }
    }

    LocalSlurm(const LocalSlurm&) = delete;
    LocalSlurm& operator=(const LocalSlurm&) = delete;

    // Empty when the cluster takes jobs.
    const std::string& Problem() const { return problem_; }
    // What the Slurm commands need to find this cluster.
    std::vector<std::string> Environment() const { return {"SLURM_CONF=" + conf_.string()}; }
    std::string Log() const {
        return "slurmctld: " + (slurmctld_ ? slurmctld_->Output() : "") +
               "\nslurmd: " + (slurmd_ ? slurmd_->Output() : "");
    }

  private:
    std::unique_ptr<ChildProcess> Start(const std::string& program,
                                        const std::vector<std::string>& args) {
        return std::make_unique<ChildProcess>(program, args, std::vector<std::string>{}, folder_);
    }

    template <typename Condition>
    static bool WaitFor(Condition condition, std::chrono::seconds deadline) {
        const auto end = std::chrono::steady_clock::now() + deadline;
        while (std::chrono::steady_clock::now() < end) {
            if (condition()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        return false;
    }

    // Ports of this test's own, so that a cluster of the machine (or another test's) is not
    // reached by mistake.
    void WriteConfig(const std::string& mungeSocket) {
        conf_ = folder_ / "slurm.conf";
        const int port = 20000 + static_cast<int>(getpid() % 10000) * 2;
        const long cpus = sysconf(_SC_NPROCESSORS_ONLN);
        const std::string f = folder_.string();
        std::ofstream(conf_) << "ClusterName=partyplacetest\n"
                             << "SlurmctldHost=localhost\n"
                             << "SlurmctldPort=" << port << "\nSlurmdPort=" << port + 1 << "\n"
                             << "SlurmUser=root\nSlurmdUser=root\n"
                             << "AuthType=auth/munge\nCredType=cred/munge\n"
                             << "AuthInfo=socket=" << mungeSocket << "\n"
                             << "ProctrackType=proctrack/linuxproc\nTaskPlugin=task/none\n"
                             << "JobAcctGatherType=jobacct_gather/none\nMpiDefault=none\n"
                             << "SwitchType=switch/none\nReturnToService=2\n"
                             << "SelectType=select/cons_tres\nSelectTypeParameters=CR_Core\n"
                             << "StateSaveLocation=" << f << "/state\n"
                             << "SlurmdSpoolDir=" << f << "/spool\n"
                             << "SlurmctldPidFile=" << f << "/slurmctld.pid\n"
                             << "SlurmdPidFile=" << f << "/slurmd.pid\n"
                             << "NodeName=localhost NodeAddr=127.0.0.1 CPUs=" << cpus
                             << " State=UNKNOWN\n"
                             << "PartitionName=show Nodes=localhost Default=YES "
                                "MaxTime=INFINITE State=UP\n";
    }

    std::filesystem::path folder_;
    std::filesystem::path conf_;
    std::string problem_;
    std::unique_ptr<ChildProcess> munged_;
    std::unique_ptr<ChildProcess> slurmctld_;
    std::unique_ptr<ChildProcess> slurmd_;
};
