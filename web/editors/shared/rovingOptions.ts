// A short list whose options take the focus themselves is one stop in the tab order: the selected
// option, else the one last focused, else the first. The arrow, Home/End and page keys move the
// focus among the options; Enter and Space choose the focused one as a click does; the menu key
// and Shift+F10 open its context menu as a right click on its middle would.
import { contextMenuAt, opensContextMenu } from '../../shell/menuKey';
import { listMoveTarget } from './listKeys';

const optionSelector = '[role=option]';

function scrollingBox(element: HTMLElement): HTMLElement | null {
  for (let box = element.parentElement; box; box = box.parentElement) {
    const { overflowY } = getComputedStyle(box);
    if (overflowY === 'auto' || overflowY === 'scroll') return box;
  }
  return null;
}

export function rovingOptions(list: HTMLElement) {
  let lastFocused: HTMLElement | null = null;
  const options = () => [...list.querySelectorAll<HTMLElement>(optionSelector)];

  function update() {
    const all = options();
    const stop =
      all.find((o) => o.getAttribute('aria-selected') === 'true') ??
      (lastFocused && all.includes(lastFocused) ? lastFocused : all[0]);
    for (const option of all) {
      const tabindex = option === stop ? '0' : '-1';
      if (option.getAttribute('tabindex') !== tabindex) option.setAttribute('tabindex', tabindex);
    }
  }

  function onkeydown(e: KeyboardEvent) {
    const option = e.target instanceof HTMLElement ? e.target.closest<HTMLElement>(optionSelector) : null;
    if (!option || e.target !== option || !list.contains(option) || e.altKey || e.ctrlKey || e.metaKey) return;
    if (opensContextMenu(e)) {
      if (!contextMenuAt(option)) e.preventDefault();
      return;
    }
    if (e.shiftKey) return;
    if (e.key === 'Enter' || e.key === ' ') {
      e.preventDefault();
      if (!e.repeat) option.click();
      return;
    }
    const all = options();
    const box = scrollingBox(list);
    const pageRows = Math.floor((box?.clientHeight ?? 0) / (option.offsetHeight || 1));
    const next = listMoveTarget(e.key, all.indexOf(option), all.length, pageRows);
    if (next === null) return;
    e.preventDefault();
    all[next].focus();
  }

  function onfocusin(e: FocusEvent) {
    const option = e.target instanceof HTMLElement ? e.target.closest<HTMLElement>(optionSelector) : null;
    if (option && list.contains(option)) {
      lastFocused = option;
      update();
    }
  }

  const observer = new MutationObserver(update);
  observer.observe(list, { subtree: true, childList: true, attributes: true, attributeFilter: ['aria-selected'] });
  list.addEventListener('keydown', onkeydown);
  list.addEventListener('focusin', onfocusin);
  update();
  return {
    destroy() {
      observer.disconnect();
      list.removeEventListener('keydown', onkeydown);
      list.removeEventListener('focusin', onfocusin);
    }
  };
}
