// The keys of a picker's list, which keeps the focus and names its picked row as the active one:
// the arrow, Home/End and page keys move the pick, and Down in the search box goes on to the list.
import { listMoveTarget } from './listKeys';

export interface PickerList {
  list: () => HTMLElement | null;
  count: () => number;
  /** The picked row's index among those shown, −1 for none. */
  picked: () => number;
  pageRows: () => number;
  pickAt: (index: number) => void;
}

/** The rows a list of rows of one height shows at once. */
export function shownRows(list: HTMLElement): number {
  const row = list.querySelector<HTMLElement>('[role=option]');
  return Math.floor(list.clientHeight / (row?.offsetHeight || 1));
}

export function pickerKeys(picker: PickerList) {
  return {
    onlistkeydown(e: KeyboardEvent) {
      if (e.altKey || e.ctrlKey || e.metaKey) return;
      const index = listMoveTarget(e.key, picker.picked(), picker.count(), picker.pageRows());
      if (index === null) return;
      e.preventDefault();
      picker.pickAt(index);
    },
    /** The list takes the focus on its picked row, or the first. */
    onsearchkeydown(e: KeyboardEvent) {
      if (e.key !== 'ArrowDown' || !(e.target instanceof HTMLInputElement) || picker.count() === 0) return;
      e.preventDefault();
      picker.list()?.focus();
      const picked = picker.picked();
      picker.pickAt(picked >= 0 ? picked : 0);
    }
  };
}
