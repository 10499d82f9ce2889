// The drawers: heading, fixed subtitle and panel width per key. Subtitles that depend on
// data (team activity's pulse, the members' profession team, the schedules count) are worked out
// by the drawer itself and handed to the shell.
import { drawerSubtitles, drawerTitles, type BilingualText, type DrawerKey } from '../store';

export interface DrawerEntry {
  title: BilingualText;
  subtitle?: BilingualText;
  /** CSS pixels; the panel never grows past the window width. */
  width: number;
}

export const defaultDrawerWidth = 380;

export const drawerRegistry: Record<DrawerKey, DrawerEntry> = {
  memory: { title: drawerTitles.memory, subtitle: drawerSubtitles.memory, width: 420 },
  artifacts: { title: drawerTitles.artifacts, subtitle: drawerSubtitles.artifacts, width: 440 },
  settings: { title: drawerTitles.settings, width: 380 },
  notifications: { title: drawerTitles.notifications, width: 380 },
  neural: { title: drawerTitles.neural, subtitle: drawerSubtitles.neural, width: 380 },
  members: { title: drawerTitles.members, width: 380 },
  templates: { title: drawerTitles.templates, subtitle: drawerSubtitles.templates, width: 380 },
  company: { title: drawerTitles.company, subtitle: drawerSubtitles.company, width: 380 },
  connectors: { title: drawerTitles.connectors, subtitle: drawerSubtitles.connectors, width: 460 },
  schedules: { title: drawerTitles.schedules, width: 460 },
  workflow: { title: drawerTitles.workflow, subtitle: drawerSubtitles.workflow, width: 560 },
};
