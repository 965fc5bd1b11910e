// The business dialog: name, e-mail, phone, address, currency and the
// interface language stored on
// Save (or Enter; Ctrl+Enter in the address); the logo stored the moment it
// is chosen or removed.

import { state } from '../state.js';
import { t } from '../rules/i18n.js';
import { needsTexts, showLanguage } from '../ui/interface-language.js';
import { $, closeDialog, openDialog, showToast } from '../ui/ui.js';
import { commit } from './refresh.js';

const MAX_LOGO_BYTES = 2 * 1024 * 1024;

export function prefillBiz() {
  const b = state.bizData;
  $('bizName').value = b.name || '';
  $('bizEmail').value = b.email || '';
  $('bizPhone').value = b.phone || '';
  $('bizAddress').value = b.address || '';
  $('bizCurrency').value = b.currency || 'USD';
  $('bizLanguage').value = state.language;
  renderLogo();
}

// The logo's data URL is set through the DOM so that no stored text ever
// becomes markup.
export function renderLogo() {
  const box = $('logoImg');
  const remove = $('removeLogoBtn');
  if (state.bizData.logo) {
    const img = document.createElement('img');
    img.src = state.bizData.logo;
    img.alt = t('Logo');
    box.replaceChildren(img);
    remove.hidden = false;
  } else {
    const none = document.createElement('span');
    none.className = 'logo-preview__none';
    none.textContent = t('No logo');
    box.replaceChildren(none);
    remove.hidden = true;
  }
}

export function uploadLogo(e) {
  const input = e.target;
  const file = input.files && input.files[0];
  if (!file) return;
  // Cleared so that choosing the same file again still fires a change.
  input.value = '';
  if (file.size > MAX_LOGO_BYTES) {
    alert(t('Image too large — keep it under 2MB'));
    return;
  }
  const reader = new FileReader();
  reader.onload = async () => {
    const url = reader.result;
    try {
      await DB.saveLogo(url);
    } catch (err) {
      alert(t('Upload failed'));
      return;
    }
    state.bizData.logo = url;
    renderLogo();
    showToast(t('Logo uploaded'));
  };
  reader.onerror = () => alert(t('Upload failed'));
  reader.readAsDataURL(file);
}

export async function removeLogo() {
  if (!confirm(t('Remove logo?'))) return;
  try {
    await DB.removeLogo();
  } catch (e) {
    // The stored logo is still there, so the preview keeps showing it.
    console.error('remove_logo failed:', e);
    showToast(t('Could not remove logo'));
    return;
  }
  state.bizData.logo = '';
  renderLogo();
}

// The dialog always opens on what the store holds: text typed and not
// saved is gone once the dialog closed without Save.
// The name opens selected, so what is typed replaces it (the first start's
// "My Business" included).
export function openBizModal() {
  prefillBiz();
  openDialog('bizModal');
  if (document.activeElement === $('bizName')) $('bizName').select();
}

// Enter in one of the dialog's fields saves, as Save does; in the address,
// Enter starts a new line and Ctrl+Enter saves. True when handled.
export function bizKeydown(event) {
  const el = event.target;
  if (event.key !== 'Enter' || event.altKey || event.shiftKey || event.metaKey) return false;
  if (!$('bizModal').classList.contains('open') || !$('bizModal').contains(el)) return false;
  if (!['INPUT', 'SELECT', 'TEXTAREA'].includes(el.tagName) || el.type === 'file') return false;
  if (el.tagName === 'TEXTAREA' ? !event.ctrlKey : event.ctrlKey) return false;
  saveBiz();
  return true;
}

function typedBusiness() {
  return {
    name: $('bizName').value,
    email: $('bizEmail').value,
    phone: $('bizPhone').value,
    address: $('bizAddress').value,
    currency: $('bizCurrency').value,
  };
}

// Whether the fields differ from what the store holds.
export function businessTyped() {
  const typed = typedBusiness();
  const b = state.bizData;
  return (
    typed.name !== (b.name || '') ||
    typed.email !== (b.email || '') ||
    typed.phone !== (b.phone || '') ||
    typed.address !== (b.address || '') ||
    typed.currency !== (b.currency || 'USD') ||
    $('bizLanguage').value !== state.language
  );
}

// Before the business dialog gives way to another (Backups…): typed changes
// are saved first or the dialog stays. True when it may close.
export async function mayLeaveBizModal() {
  if (!$('bizModal').classList.contains('open') || !businessTyped()) return true;
  if (!confirm(t('Your changes to the business details are not saved. Save them first?'))) return false;
  return saveBiz();
}

export function closeBizModal() {
  closeDialog('bizModal');
}

// True when saved.
export async function saveBiz() {
  const business = typedBusiness();
  const language = $('bizLanguage').value;
  // The language is kept beside the profile; it is sent only when changed,
  // and right behind the profile so that one redraw shows both.
  // A new language's words are read right behind it, so that the redraw
  // after the save shows everything in it at once.
  const send = () => {
    const saved = DB.saveBusiness(business);
    if (language === state.language) return saved;
    const texts = needsTexts(language) ? DB.interfaceTexts(language) : Promise.resolve({ texts: {} });
    return Promise.all([saved, DB.saveLanguage(language), texts]);
  };
  const done = await commit(send, {
    money: true,
    failed: t('Save failed'),
    written: (value) => {
      Object.assign(state.bizData, business);
      if (language !== state.language) showLanguage(language, value[2].texts);
      closeBizModal();
    },
    // Said in the language just chosen, once its words are in.
    toast: () => t('Saved'),
  });
  return done !== null;
}

export const actions = {
  chooseLogoFile: () => $('logoFile').click(),
  uploadLogo: (el, event) => uploadLogo(event),
  removeLogo,
  openBizModal,
  closeBizModal,
  saveBiz,
};
