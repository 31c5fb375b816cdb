<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru">
<context>
    <name>Quillmere</name>
    <message>
        <source>Couldn&apos;t</source>
        <comment>32775</comment>
        <translation>Не удалось</translation>
    </message>
    <message>
        <source>send</source>
        <comment>32776</comment>
        <translation>отправить</translation>
    </message>
    <message>
        <source>read received</source>
        <comment>32777</comment>
        <translation>прочитать полученное</translation>
    </message>
    <message>
        <source>create</source>
        <comment>32778</comment>
        <translation>создать</translation>
    </message>
    <message>
        <source>mailslot</source>
        <comment>32779</comment>
        <translation>мейлслот</translation>
    </message>
    <message>
        <source>a message</source>
        <comment>32780</comment>
        <translation>сообщение</translation>
    </message>
    <message>
        <source>Send</source>
        <comment>32781</comment>
        <translation>Отправить</translation>
    </message>
    <message>
        <source>Forget</source>
        <comment>32782</comment>
        <translation>Отменить</translation>
    </message>
    <message>
        <source>New message</source>
        <comment>32783</comment>
        <translation>Новое сообщение</translation>
    </message>
    <message>
        <source>To:</source>
        <comment>32784</comment>
        <translation>Кому:</translation>
    </message>
    <message>
        <source>
Send later, after:</source>
        <comment>32785</comment>
        <translation>
Отправить позже, после:</translation>
    </message>
    <message>
        <source>notify me when received.</source>
        <comment>32786</comment>
        <translation>уведомить о получении.</translation>
    </message>
    <message>
        <source>notify me when read.</source>
        <comment>32787</comment>
        <translation>уведомить о прочтении.</translation>
    </message>
    <message>
        <source>From:</source>
        <comment>32789</comment>
        <translation>От:</translation>
    </message>
    <message>
        <source>OK</source>
        <comment>32790</comment>
        <translation>OK</translation>
    </message>
    <message>
        <source>Write answer</source>
        <comment>32791</comment>
        <translation>Ответить</translation>
    </message>
    <message>
        <source>About Quillmere</source>
        <comment>32792</comment>
        <translation>О программе Quillmere</translation>
    </message>
    <message>
        <source>Quillmere version</source>
        <comment>32793</comment>
        <translation>Quillmere, версия</translation>
    </message>
    <message>
        <source>Common chat</source>
        <comment>32794</comment>
        <translation>Общий чат</translation>
    </message>
    <message>
        <source>Exit</source>
        <comment>32795</comment>
        <translation>Закрыть</translation>
    </message>
    <message>
        <source>Messages for current day</source>
        <comment>32796</comment>
        <translation>Сообщения за текущий день</translation>
    </message>
    <message>
        <source>Choose the date and click OK:</source>
        <comment>32797</comment>
        <translation>Выберите дату и нажмите OK:</translation>
    </message>
    <message>
        <source>Personal info</source>
        <comment>32798</comment>
        <translation>Личные данные</translation>
    </message>
    <message>
        <source>Nickname:</source>
        <comment>32799</comment>
        <translation>Псевдоним:</translation>
    </message>
    <message>
        <source>Real name:</source>
        <comment>32800</comment>
        <translation>Настоящее имя:</translation>
    </message>
    <message>
        <source>Department:</source>
        <comment>32801</comment>
        <translation>Отдел:</translation>
    </message>
    <message>
        <source>Job title:</source>
        <comment>32802</comment>
        <translation>Должность:</translation>
    </message>
    <message>
        <source>Room:</source>
        <comment>32803</comment>
        <translation>Комната:</translation>
    </message>
    <message>
        <source>Phone:</source>
        <comment>32804</comment>
        <translation>Телефон:</translation>
    </message>
    <message>
        <source>Quillmere version:</source>
        <comment>32805</comment>
        <translation>Версия Quillmere:</translation>
    </message>
    <message>
        <source>Computer name:</source>
        <comment>32806</comment>
        <translation>Имя компьютера:</translation>
    </message>
    <message>
        <source>Do not show my computer name in info.</source>
        <comment>32807</comment>
        <translation>Не показывать имя моего компьютера в сведениях.</translation>
    </message>
    <message>
        <source>General preferences</source>
        <comment>32808</comment>
        <translation>Общие настройки</translation>
    </message>
    <message>
        <source>Start Quillmere when I log in</source>
        <comment>32809</comment>
        <translation>Запускать Quillmere при входе в систему</translation>
    </message>
    <message>
        <source>Always start in system tray only (not visible window).</source>
        <comment>32810</comment>
        <translation>Всегда запускать только в области уведомлений (окно скрыто).</translation>
    </message>
    <message>
        <source>Move Quillmere to tray when you work with another task more than (seconds):</source>
        <comment>32811</comment>
        <translation>Убирать Quillmere в область уведомлений, когда другая программа активна дольше (секунд):</translation>
    </message>
    <message>
        <source>Always on top.</source>
        <comment>32812</comment>
        <translation>Поверх всех окон.</translation>
    </message>
    <message>
        <source>Don&apos;t show new messages on the screen (only flash icon):</source>
        <comment>32813</comment>
        <translation>Не показывать новые сообщения на экране (только мигает значок):</translation>
    </message>
    <message>
        <source>... always.</source>
        <comment>32814</comment>
        <translation>... всегда.</translation>
    </message>
    <message>
        <source>... when status AWAY.</source>
        <comment>32815</comment>
        <translation>... в состоянии «ОТОШЁЛ».</translation>
    </message>
    <message>
        <source>... when status BUSY.</source>
        <comment>32816</comment>
        <translation>... в состоянии «ЗАНЯТ».</translation>
    </message>
    <message>
        <source>Set &quot;AWAY&quot; while screensaver running.</source>
        <comment>32817</comment>
        <translation>Ставить «ОТОШЁЛ», пока работает хранитель экрана.</translation>
    </message>
    <message>
        <source>Include text of original message into reply.</source>
        <comment>32818</comment>
        <translation>Включать текст исходного сообщения в ответ.</translation>
    </message>
    <message>
        <source>Show received messages by using a single window.</source>
        <comment>32819</comment>
        <translation>Показывать полученные сообщения в одном окне.</translation>
    </message>
    <message>
        <source>Show me in my user list.</source>
        <comment>32820</comment>
        <translation>Показывать меня в моём списке пользователей.</translation>
    </message>
    <message>
        <source>Do not save messages in archive.</source>
        <comment>32821</comment>
        <translation>Не сохранять сообщения в архиве.</translation>
    </message>
    <message>
        <source>Sound</source>
        <comment>32822</comment>
        <translation>Звук</translation>
    </message>
    <message>
        <source>Incoming message</source>
        <comment>32823</comment>
        <translation>Входящее сообщение</translation>
    </message>
    <message>
        <source>User joins</source>
        <comment>32824</comment>
        <translation>Пользователь пришёл</translation>
    </message>
    <message>
        <source>User leaves</source>
        <comment>32825</comment>
        <translation>Пользователь ушёл</translation>
    </message>
    <message>
        <source>Test</source>
        <comment>32826</comment>
        <translation>Проверить</translation>
    </message>
    <message>
        <source>No Sound</source>
        <comment>32827</comment>
        <translation>Без звука</translation>
    </message>
    <message>
        <source>System beep</source>
        <comment>32828</comment>
        <translation>Системный сигнал</translation>
    </message>
    <message>
        <source>Sound file</source>
        <comment>32829</comment>
        <translation>Звуковой файл</translation>
    </message>
    <message>
        <source>Usually notify me when received.</source>
        <comment>32830</comment>
        <translation>Обычно уведомлять о получении.</translation>
    </message>
    <message>
        <source>Usually notify me when read.</source>
        <comment>32831</comment>
        <translation>Обычно уведомлять о прочтении.</translation>
    </message>
    <message>
        <source>Update and Administration</source>
        <comment>32832</comment>
        <translation>Обновление и администрирование</translation>
    </message>
    <message>
        <source>On this tab administrator can point the path to directory where Quillmere can find configuration files and new version of program.</source>
        <comment>32833</comment>
        <translation>Здесь администратор может указать каталог, в котором Quillmere находит файлы настройки и новые версии программы.</translation>
    </message>
    <message>
        <source>
Path for update and configuration files:</source>
        <comment>32834</comment>
        <translation>
Путь для обновлений и файлов настройки:</translation>
    </message>
    <message>
        <source>Check for new version at startup.</source>
        <comment>32835</comment>
        <translation>Проверять наличие новой версии при запуске.</translation>
    </message>
    <message>
        <source>Update NOW!</source>
        <comment>32836</comment>
        <translation>Обновить СЕЙЧАС!</translation>
    </message>
    <message>
        <source>Appearance</source>
        <comment>32837</comment>
        <translation>Внешний вид</translation>
    </message>
    <message>
        <source>Window BG</source>
        <comment>32838</comment>
        <translation>Окно</translation>
    </message>
    <message>
        <source>Text color</source>
        <comment>32839</comment>
        <translation>Цвет текста</translation>
    </message>
    <message>
        <source>Back- ground</source>
        <comment>32840</comment>
        <translation>Фон поля</translation>
    </message>
    <message>
        <source>Main window:</source>
        <comment>32841</comment>
        <translation>Главное окно:</translation>
    </message>
    <message>
        <source>New messages:</source>
        <comment>32842</comment>
        <translation>Новые сообщения:</translation>
    </message>
    <message>
        <source>Received messages:</source>
        <comment>32843</comment>
        <translation>Полученные сообщения:</translation>
    </message>
    <message>
        <source>Archive of messages:</source>
        <comment>32844</comment>
        <translation>Архив сообщений:</translation>
    </message>
    <message>
        <source>Suspended messages:</source>
        <comment>32845</comment>
        <translation>Отложенные сообщения:</translation>
    </message>
    <message>
        <source>Common chat:</source>
        <comment>32846</comment>
        <translation>Общий чат:</translation>
    </message>
    <message>
        <source>Click on box to change color</source>
        <comment>32847</comment>
        <translation>Щёлкните по полю, чтобы изменить цвет</translation>
    </message>
    <message>
        <source>Show lines.</source>
        <comment>32848</comment>
        <translation>Показывать линии.</translation>
    </message>
    <message>
        <source>Show +/- boxes.</source>
        <comment>32849</comment>
        <translation>Показывать кнопки +/-.</translation>
    </message>
    <message>
        <source>Single-click to expand.</source>
        <comment>32850</comment>
        <translation>Раскрывать одним щелчком.</translation>
    </message>
    <message>
        <source>Hot tracking.</source>
        <comment>32851</comment>
        <translation>Подсвечивать под указателем.</translation>
    </message>
    <message>
        <source>Logs</source>
        <comment>32852</comment>
        <translation>Журналы</translation>
    </message>
    <message>
        <source>Save chat messages to the text file:</source>
        <comment>32853</comment>
        <translation>Сохранять сообщения чата в текстовый файл:</translation>
    </message>
    <message>
        <source>Save normal messages to the text file:</source>
        <comment>32854</comment>
        <translation>Сохранять обычные сообщения в текстовый файл:</translation>
    </message>
    <message>
        <source>Language</source>
        <comment>32855</comment>
        <translation>Язык</translation>
    </message>
    <message>
        <source>Info about user</source>
        <comment>32861</comment>
        <translation>Сведения о пользователе</translation>
    </message>
    <message>
        <source>Choose font for messages:</source>
        <comment>32862</comment>
        <translation>Шрифт для сообщений:</translation>
    </message>
    <message>
        <source>Credits</source>
        <comment>32863</comment>
        <translation>Авторы</translation>
    </message>
    <message>
        <source>Quillmere|LAN messenger||Brindle&apos;s Application||Program|The Quillmere developers||English texts|The Quillmere developers</source>
        <comment>32864</comment>
        <translation>Quillmere|Мессенджер для локальной сети||Brindle&apos;s Application||Программа|Разработчики Quillmere||Русские тексты|Разработчики Quillmere</translation>
    </message>
    <message>
        <source>English</source>
        <comment>32867</comment>
        <translation>Русский</translation>
    </message>
    <message>
        <source>Quillmere</source>
        <comment>57344</comment>
        <translation>Quillmere</translation>
    </message>
    <message>
        <source>All</source>
        <comment>57347</comment>
        <translation>Все</translation>
    </message>
    <message>
        <source> Status: Online</source>
        <comment>57348</comment>
        <translation> Состояние: В сети</translation>
    </message>
    <message>
        <source> Status: Busy</source>
        <comment>57349</comment>
        <translation> Состояние: Занят</translation>
    </message>
    <message>
        <source> Status: Away</source>
        <comment>57350</comment>
        <translation> Состояние: Отошёл</translation>
    </message>
    <message>
        <source>Couldn&apos;t update Quillmere.
Check for new version at startup was DISABLED. You can set it on again in Quillmere preferences.</source>
        <comment>57351</comment>
        <translation>Не удалось обновить Quillmere.
Проверка новой версии при запуске ОТКЛЮЧЕНА. Её можно снова включить в настройках Quillmere.</translation>
    </message>
    <message>
        <source>New version of Quillmere has been detected. Do you want update Quillmere now?</source>
        <comment>57352</comment>
        <translation>Найдена новая версия Quillmere. Обновить Quillmere сейчас?</translation>
    </message>
    <message>
        <source>New group</source>
        <comment>57353</comment>
        <translation>Новая группа</translation>
    </message>
    <message>
        <source>You can&apos;t create group with name &apos;All&apos; or &apos;Default&apos;</source>
        <comment>57354</comment>
        <translation>Нельзя создать группу с именем &apos;All&apos; или &apos;Default&apos;</translation>
    </message>
    <message>
        <source>Messages for </source>
        <comment>57356</comment>
        <translation>Сообщения за </translation>
    </message>
    <message>
        <source>Time</source>
        <comment>57357</comment>
        <translation>Время</translation>
    </message>
    <message>
        <source>From</source>
        <comment>57358</comment>
        <translation>От</translation>
    </message>
    <message>
        <source>To</source>
        <comment>57359</comment>
        <translation>Кому</translation>
    </message>
    <message>
        <source>Message</source>
        <comment>57360</comment>
        <translation>Сообщение</translation>
    </message>
    <message>
        <source>Quillmere preferences</source>
        <comment>57361</comment>
        <translation>Настройки Quillmere</translation>
    </message>
    <message>
        <source>Information disabled by user</source>
        <comment>57362</comment>
        <translation>Сведения скрыты пользователем</translation>
    </message>
    <message>
        <source>Now keeping messages in archive is ON.</source>
        <comment>57363</comment>
        <translation>Сохранение сообщений в архиве теперь ВКЛЮЧЕНО.</translation>
    </message>
    <message>
        <source>Keeping messages in archive disabled by user.</source>
        <comment>57364</comment>
        <translation>Сохранение сообщений в архиве отключено пользователем.</translation>
    </message>
    <message>
        <source>You already have last version of Quillmere.
</source>
        <comment>57365</comment>
        <translation>У вас уже последняя версия Quillmere.
</translation>
    </message>
    <message>
        <source>Couldn&apos;t find qmupdate</source>
        <comment>57366</comment>
        <translation>Не найдена программа qmupdate</translation>
    </message>
    <message>
        <source>No audio output found.</source>
        <comment>57367</comment>
        <translation>Аудиовыход не найден.</translation>
    </message>
    <message>
        <source>Received new message </source>
        <comment>57368</comment>
        <translation>Получено новое сообщение </translation>
    </message>
    <message>
        <source>(Offline. Send later)</source>
        <comment>57369</comment>
        <translation>(Не в сети. Отправить позже)</translation>
    </message>
    <message>
        <source>Your message successfully received by </source>
        <comment>57370</comment>
        <translation>Ваше сообщение успешно получено пользователем </translation>
    </message>
    <message>
        <source>Your message was read by </source>
        <comment>57371</comment>
        <translation>Ваше сообщение прочитано пользователем </translation>
    </message>
    <message>
        <source>Couldn&apos;t create messages database.
Option of keeping messages in the archive will be disable.</source>
        <comment>57372</comment>
        <translation>Не удалось создать базу сообщений.
Сохранение сообщений в архиве будет отключено.</translation>
    </message>
    <message>
        <source>(Maximum 300 characters)</source>
        <comment>57373</comment>
        <translation>(Не более 300 символов)</translation>
    </message>
    <message>
        <source>Suspended messages</source>
        <comment>57374</comment>
        <translation>Отложенные сообщения</translation>
    </message>
    <message>
        <source>Time to send</source>
        <comment>57375</comment>
        <translation>Время отправки</translation>
    </message>
    <message>
        <source>- search for new versions</source>
        <comment>57376</comment>
        <translation>- поиск новых версий</translation>
    </message>
    <message>
        <source>- shut down the Quillmere</source>
        <comment>57377</comment>
        <translation>- завершение Quillmere</translation>
    </message>
    <message>
        <source>- copy new files</source>
        <comment>57378</comment>
        <translation>- копирование новых файлов</translation>
    </message>
    <message>
        <source>Update Quillmere</source>
        <comment>57379</comment>
        <translation>Обновление Quillmere</translation>
    </message>
    <message>
        <source>Cancel</source>
        <comment>57380</comment>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>Error reading socket</source>
        <comment>61205</comment>
        <translation>Ошибка чтения сокета</translation>
    </message>
    <message>
        <source>Failed to create the socket. You will see users from your local workgroup only.</source>
        <comment>61206</comment>
        <translation>Не удалось создать сокет. Вы увидите только пользователей своей рабочей группы.</translation>
    </message>
    <message>
        <source>Sorry, couldn&apos;t save the message to send later.</source>
        <comment>61207</comment>
        <translation>К сожалению, не удалось сохранить сообщение для отправки позже.</translation>
    </message>
    <message>
        <source>Couldn&apos;t send the message. It will be send as soon as user is online.</source>
        <comment>61208</comment>
        <translation>Не удалось отправить сообщение. Оно будет отправлено, как только пользователь появится в сети.</translation>
    </message>
    <message>
        <source>Couldn&apos;t send a file to the current user!</source>
        <comment>61209</comment>
        <translation>Не удалось отправить файл выбранному пользователю!</translation>
    </message>
    <message>
        <source>File %s was send to %s</source>
        <comment>61211</comment>
        <translation>Файл %s отправлен пользователю %s</translation>
    </message>
    <message>
        <source>Couldn&apos;t receive the file %s from %s</source>
        <comment>61214</comment>
        <translation>Не удалось получить файл %s от %s</translation>
    </message>
    <message>
        <source>Do you want to receive the file %s from %s?</source>
        <comment>61215</comment>
        <translation>Принять файл %s от %s?</translation>
    </message>
    <message>
        <source>This file is too big to send.</source>
        <comment>61216</comment>
        <translation>Этот файл слишком велик для отправки.</translation>
    </message>
    <message>
        <source>Default</source>
        <comment>61217</comment>
        <translation>По умолчанию</translation>
    </message>
    <message>
        <source>joined the chat</source>
        <comment>61218</comment>
        <translation>вошёл в чат</translation>
    </message>
    <message>
        <source>exited from chat</source>
        <comment>61219</comment>
        <translation>вышел из чата</translation>
    </message>
    <message>
        <source>I&apos;m online</source>
        <comment>menu 32785</comment>
        <translation>Я в сети</translation>
    </message>
    <message>
        <source>I&apos;m busy</source>
        <comment>menu 32781</comment>
        <translation>Я занят</translation>
    </message>
    <message>
        <source>I&apos;m away</source>
        <comment>menu 32784</comment>
        <translation>Я отошёл</translation>
    </message>
    <message>
        <source>Common chat</source>
        <comment>menu 33011</comment>
        <translation>Общий чат</translation>
    </message>
    <message>
        <source>Suspended messages</source>
        <comment>menu 33009</comment>
        <translation>Отложенные сообщения</translation>
    </message>
    <message>
        <source>Archive of messages</source>
        <comment>menu 33003</comment>
        <translation>Архив сообщений</translation>
    </message>
    <message>
        <source>Show Quillmere</source>
        <comment>menu 32791</comment>
        <translation>Показать Quillmere</translation>
    </message>
    <message>
        <source>Help</source>
        <comment>menu 57670</comment>
        <translation>Справка</translation>
    </message>
    <message>
        <source>About Quillmere</source>
        <comment>menu 57664</comment>
        <translation>О программе Quillmere</translation>
    </message>
    <message>
        <source>Preferences</source>
        <comment>menu 33004</comment>
        <translation>Настройки</translation>
    </message>
    <message>
        <source>Exit</source>
        <comment>menu 57665</comment>
        <translation>Выход</translation>
    </message>
    <message>
        <source>Add group</source>
        <comment>menu 32787</comment>
        <translation>Добавить группу</translation>
    </message>
    <message>
        <source>Rename group</source>
        <comment>menu 32788</comment>
        <translation>Переименовать группу</translation>
    </message>
    <message>
        <source>Delete group</source>
        <comment>menu 32789</comment>
        <translation>Удалить группу</translation>
    </message>
    <message>
        <source>Write to all</source>
        <comment>menu 33006</comment>
        <translation>Написать всем</translation>
    </message>
    <message>
        <source>Write to this group</source>
        <comment>menu 33007</comment>
        <translation>Написать этой группе</translation>
    </message>
    <message>
        <source>Get info about user</source>
        <comment>menu 32790</comment>
        <translation>Сведения о пользователе</translation>
    </message>
    <message>
        <source>Delete user from group</source>
        <comment>menu 32789</comment>
        <translation>Удалить пользователя из группы</translation>
    </message>
    <message>
        <source>Write to current user</source>
        <comment>menu 33008</comment>
        <translation>Написать выбранному пользователю</translation>
    </message>
    <message>
        <source>Send file</source>
        <comment>menu 33010</comment>
        <translation>Отправить файл</translation>
    </message>
    <message>
        <source>Write to current group</source>
        <comment>menu 33007</comment>
        <translation>Написать выбранной группе</translation>
    </message>
    <message>
        <source>This desktop has no system tray. Closing the main window minimizes it; choose Exit in the menu to end Quillmere.</source>
        <comment>57381</comment>
        <translation>На этом рабочем столе нет области уведомлений. Закрытие главного окна сворачивает его; чтобы завершить Quillmere, выберите «Выход» в меню.</translation>
    </message>
    <message>
        <source>A messenger for the people of one office network.</source>
        <comment>57382</comment>
        <translation>Мессенджер для сотрудников одной офисной сети.</translation>
    </message>
    <message>
        <source>Product page</source>
        <comment>57383</comment>
        <translation>Страница программы</translation>
    </message>
    <message>
        <source>Delete the group &quot;%s&quot; and everybody in it?</source>
        <comment>57384</comment>
        <translation>Удалить группу «%s» вместе со всеми, кто в ней?</translation>
    </message>
    <message>
        <source>The help page could not be opened. You find it here:
%s</source>
        <comment>57385</comment>
        <translation>Не удалось открыть страницу справки. Она находится здесь:
%s</translation>
    </message>
    <message>
        <source>Show desktop notifications for new messages and chat lines.</source>
        <comment>57386</comment>
        <translation>Показывать уведомления рабочего стола о новых сообщениях и строках чата.</translation>
    </message>
    <message>
        <source>Open</source>
        <comment>57387</comment>
        <translation>Открыть</translation>
    </message>
    <message>
        <source>Reply</source>
        <comment>57388</comment>
        <translation>Ответить</translation>
    </message>
    <message>
        <source>No new version of Quillmere is published in %s</source>
        <comment>57389</comment>
        <translation>В %s не опубликована новая версия Quillmere</translation>
    </message>
    <message>
        <source>Couldn&apos;t read the update path %s</source>
        <comment>57390</comment>
        <translation>Не удалось прочитать путь обновления %s</translation>
    </message>
    <message>
        <source>Couldn&apos;t read the administrator&apos;s groups from %s</source>
        <comment>57391</comment>
        <translation>Не удалось прочитать группы администратора из %s</translation>
    </message>
    <message>
        <source>Quillmere did not end, so nothing was replaced. Close Quillmere and start the update again.</source>
        <comment>5</comment>
        <translation>Quillmere не завершился, поэтому ничего не заменено. Закройте Quillmere и запустите обновление снова.</translation>
    </message>
    <message>
        <source>Couldn&apos;t start %s. The old version was put back in place.</source>
        <comment>6</comment>
        <translation>Не удалось запустить %s. Старая версия возвращена на место.</translation>
    </message>
    <message>
        <source>Version %s → %s</source>
        <comment>7</comment>
        <translation>Версия %s → %s</translation>
    </message>
    <message>
        <source>Couldn&apos;t take the lock %s, so nothing was updated.</source>
        <comment>8</comment>
        <translation>Не удалось получить блокировку %s, поэтому ничего не обновлено.</translation>
    </message>
    <message>
        <source>Sending %s to %s</source>
        <comment>61240</comment>
        <translation>Отправка %s пользователю %s</translation>
    </message>
    <message>
        <source>Receiving %s from %s</source>
        <comment>61241</comment>
        <translation>Приём %s от %s</translation>
    </message>
    <message>
        <source>Find in all days:</source>
        <comment>61300</comment>
        <translation>Искать во всех днях:</translation>
    </message>
    <message>
        <source>Find</source>
        <comment>61301</comment>
        <translation>Найти</translation>
    </message>
    <message>
        <source>Messages containing </source>
        <comment>61302</comment>
        <translation>Сообщения, содержащие </translation>
    </message>
    <message>
        <source> (only the newest)</source>
        <comment>61303</comment>
        <translation> (только последние)</translation>
    </message>
    <message>
        <source>Delete</source>
        <comment>61304</comment>
        <translation>Удалить</translation>
    </message>
    <message>
        <source>Delete the selected message? It will not be sent.</source>
        <comment>61305</comment>
        <translation>Удалить выбранное сообщение? Оно не будет отправлено.</translation>
    </message>
    <message>
        <source>This message has been sent already.</source>
        <comment>61306</comment>
        <translation>Это сообщение уже отправлено.</translation>
    </message>
</context>
</TS>
