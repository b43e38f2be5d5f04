/*
 * Opens a DVD through libdvdread and gathers what the tests compare into a DiscInfo: the volume
 * name, the number of titles, and the length, aspect and menu of the first title set. Whatever
 * cannot be opened or is absent leaves its field at the default, so a caller looks at opened
 * first. The menu's buttons are not in the IFO tables and are read from the menu's video blocks in
 * a second step.
 */
#include "DVDDisc.h"

#include <dvdread/dvd_reader.h>
#include <dvdread/ifo_read.h>
#include <dvdread/nav_read.h>

namespace testmedia {

namespace {
// Each half of the byte is one decimal digit: 0x59 gives 5 * 10 + 9 = 59.
int bcd(uint8_t v)
{
    return (v >> 4) * 10 + (v & 0x0f);
}

// The top two bits of frame_u tell the frame rate and the lower six hold the frames in BCD. For
// 0x52 the top bits are 1, so 25 frames a second, and 0x12 is 12 frames: 12 / 25 = 0.48 s.
double seconds(const dvd_time_t& t)
{
    const double fps = (t.frame_u >> 6) == 1 ? 25.0 : 30000.0 / 1001.0;
    return bcd(t.hour) * 3600 + bcd(t.minute) * 60 + bcd(t.second) + bcd(t.frame_u & 0x3f) / fps;
}

void readMenuButtons(dvd_reader_t* dvd, DiscInfo& info)
{
    dvd_file_t* vob = DVDOpenFile(dvd, 1, DVD_READ_MENU_VOBS);
    if (!vob)
        return;
    unsigned char block[DVD_VIDEO_LB_LEN];
    // The first block is a navigation pack: its PCI packet (private stream 2) follows the pack
    // and system headers.
    if (DVDReadBlocks(vob, 0, 1, block) == 1 && block[0x26] == 0 && block[0x27] == 0 && block[0x28] == 1
        && block[0x29] == 0xbf) {
        pci_t pci{};
        // The packet's start code is at 0x26, followed by two bytes of length and one of substream
        // number, so the PCI data begins at 0x2d.
        navRead_PCI(&pci, block + 0x2d);
        info.menuButtons = pci.hli.hl_gi.btn_ns;
        if (info.menuButtons > 0)
            info.firstButtonCommand = QByteArray(reinterpret_cast<const char*>(pci.hli.btnit[0].cmd.bytes), 8);
    }
    DVDCloseFile(vob);
}
} // namespace

DiscInfo readDisc(const QString& path)
{
    DiscInfo info;
    dvd_reader_t* dvd = DVDOpen(path.toLocal8Bit().constData());
    if (!dvd)
        return info;
    info.opened = true;
    char volid[33] = {};
    unsigned char setid[128] = {};
    // An ISO name that is empty falls through to the UDF name. ISO names are padded with spaces,
    // hence the trimming.
    if (DVDISOVolumeInfo(dvd, volid, sizeof volid, setid, sizeof setid) == 0 && volid[0])
        info.volumeName = QString::fromLatin1(volid).trimmed();
    else if (DVDUDFVolumeInfo(dvd, volid, sizeof volid, setid, sizeof setid) == 0)
        info.volumeName = QString::fromLatin1(volid);
    // Number 0 is the video manager, which lists the titles of the whole disc; number 1 below is
    // the first title set.
    if (ifo_handle_t* vmg = ifoOpen(dvd, 0)) {
        if (vmg->tt_srpt)
            info.titles = vmg->tt_srpt->nr_of_srpts;
        ifoClose(vmg);
    }
    if (ifo_handle_t* vts = ifoOpen(dvd, 1)) {
        // A table the disc lacks is a null pointer, so each one is tested before use.
        if (vts->vts_pgcit && vts->vts_pgcit->nr_of_pgci_srp > 0)
            info.firstTitleSeconds = seconds(vts->vts_pgcit->pgci_srp[0].pgc->playback_time);
        if (vts->vtsi_mat)
            info.aspect = vts->vtsi_mat->vts_video_attr.display_aspect_ratio;
        if (vts->pgci_ut && vts->pgci_ut->nr_of_lus > 0 && vts->pgci_ut->lu[0].pgcit) {
            const pgcit_t* menus = vts->pgci_ut->lu[0].pgcit;
            info.hasMenu = menus->nr_of_pgci_srp > 0;
            const pgc_t* pgc = info.hasMenu ? menus->pgci_srp[0].pgc : nullptr;
            if (pgc && pgc->command_tbl && pgc->command_tbl->nr_of_post > 0) {
                // The last post command links back to cell 1 (a Link instruction, first byte 0x20).
                const vm_cmd_t& post = pgc->command_tbl->post_cmds[pgc->command_tbl->nr_of_post - 1];
                info.menuLoops = post.bytes[0] == 0x20;
            }
        }
        ifoClose(vts);
    }
    if (info.hasMenu)
        readMenuButtons(dvd, info);
    DVDClose(dvd);
    return info;
}

} // namespace testmedia
