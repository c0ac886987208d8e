import { describe, expect, it } from 'vitest';
import { sharedFacts } from '../config';
import type { HostCallName } from './hostCalls';

// Every name of the call table once: a name missing here, or one the table lacks, fails the type check.
const TABLE_NAMES: { readonly [Name in HostCallName]-?: true } = {
  device_info: true, main_show: true, app_quit: true, storage_check: true, now_playing: true, player_command: true, demo_set: true, players_follow: true,
  overlay_status: true, overlay_set_visible: true, overlay_set_locked: true, tray_set_labels: true,
  session_load: true, session_save: true, session_clear: true, autostart_status: true, autostart_set: true,
  local_lyrics: true,
  'app.version': true, 'app.name': true, 'app.identifier': true,
  'event.listen': true, 'event.unlisten': true, 'event.emit': true, 'event.emit_to': true,
  'window.outer_position': true, 'window.outer_size': true, 'window.inner_size': true, 'window.scale_factor': true,
  'window.is_visible': true, 'window.monitors': true, 'window.set_position': true, 'window.set_size': true,
  'window.start_dragging': true,
  'window.play_fill': true,
  'deep_link.get_current': true, 'opener.open_url': true, 'opener.reveal_item': true, 'dialog.save_text': true,
  'http.fetch': true, 'http.cancel': true,
  'updater.check': true, 'updater.download_and_install': true, 'process.restart': true,
};

describe('the typed host call table', () => {
  it('names exactly the shared commands and facilities the host registers', () => {
    const shared = [...sharedFacts.ipc.commands, ...sharedFacts.ipc.facilities].sort();
    expect(Object.keys(TABLE_NAMES).sort()).toEqual(shared);
  });
});
