export interface MenubarRow {
  label: string;
  shortcut?: string;
  enabled: boolean;
  run: () => void;
}

export type MenubarEntry = MenubarRow | 'separator';

export interface MenubarMenu {
  label: string;
  entries: MenubarEntry[];
}

/** What the title bar's rows start; the page that shows the bar decides the guarded ones. */
export interface MenubarActions {
  newProject: () => void;
  openProject: () => void;
  closeProject: () => void;
  importEggs: () => void;
  save: () => void;
  saveAs: () => void;
  undo: () => void;
  redo: () => void;
  authorSettings: () => void;
  linkBin: () => void;
  checkForUpdates: () => void;
  about: () => void;
}

export function menubarMenus(
  state: { projectOpen: boolean; canUndo: boolean; canRedo: boolean },
  act: MenubarActions
): MenubarMenu[] {
  const open = state.projectOpen;
  return [
    {
      label: 'File',
      entries: [
        { label: 'New Project', shortcut: 'Ctrl+N', enabled: true, run: act.newProject },
        { label: 'Open Project…', shortcut: 'Ctrl+O', enabled: true, run: act.openProject },
        { label: 'Close Project', enabled: open, run: act.closeProject },
        { label: 'Import from .nmbr file…', enabled: open, run: act.importEggs },
        'separator',
        { label: 'Save', shortcut: 'Ctrl+S', enabled: open, run: act.save },
        { label: 'Save As…', shortcut: 'Ctrl+Shift+S', enabled: open, run: act.saveAs }
      ]
    },
    {
      label: 'Edit',
      entries: [
        { label: 'Undo', shortcut: 'Ctrl+Z', enabled: open && state.canUndo, run: act.undo },
        { label: 'Redo', shortcut: 'Ctrl+Y', enabled: open && state.canRedo, run: act.redo }
      ]
    },
    {
      label: 'App',
      entries: [
        { label: 'Author Settings…', enabled: true, run: act.authorSettings },
        'separator',
        { label: 'Link Nimbrel .bin…', enabled: true, run: act.linkBin }
      ]
    },
    {
      label: 'Help',
      entries: [
        { label: 'Check for Updates…', enabled: true, run: act.checkForUpdates },
        'separator',
        { label: 'About', enabled: true, run: act.about }
      ]
    }
  ];
}
