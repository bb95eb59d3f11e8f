// The project manager with its events, projects and their settings.
#include "host/com/HostObjects_p.h"

#include "host/file/ProjectFile.h"

using namespace WYICOM;

namespace host::com_objects {

namespace {

// Runs a project-manager operation of the model; a veto is E_ABORT, model and file errors E_FAIL with their text.
template <class Operation>
void runOperation(Operation&& operation)
{
    // Declared outside the try block so that the veto test below sees it. It becomes true only
    // when the operation itself returns true.
    bool done = false;
    try {
        // A false result is not an error of the model but a refusal, so it is kept apart from the
        // two exception types. Any other exception passes through to the hostCall around the
        // caller.
        done = operation();
    } catch (const ProjectFileError& e) {
        fail(E_FAIL, QString::fromStdString(e.what()));
    } catch (const ModelError& e) {
        fail(E_FAIL, QString::fromStdString(e.what()));
    }
    // The code relies on fail not returning: after an error caught above, done is still false, and
    // reaching this test would replace the real message with the veto text.
    if (!done)
        fail(E_ABORT, QStringLiteral("The action was vetoed."));
}

// DATE: days since 1899-12-30, the fraction the time of day.
DATE toDate(const QDateTime& value)
{
    // The epoch is day 0. Example: 1900-01-01 06:00 local time lies 2 days after it and a quarter
    // into its day, so the result is 2 + 21600000 / 86400000 = 2.25.
    static const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0));
    // A DATE carries no time zone, so the value is moved to local time before it is split. Day
    // count and time of day must come from the same local value: 23:30 UTC is 00:30 of the next
    // day at UTC+1, and mixing the two would be a day off.
    const QDateTime local = value.toLocalTime();
    // Local midnight of the same day, from which the milliseconds of the time of day are counted.
    // An invalid date makes both Qt differences 0, so the result is then 0.0.
    const QDateTime start(local.date(), QTime(0, 0));
    const double days = static_cast<double>(epoch.date().daysTo(local.date()));
    return days + static_cast<double>(start.msecsTo(local)) / 86400000.0;
}

} // namespace

// The address of the project with an empty sub key identifies the object. The shared pointer goes
// to the object's constructor, which keeps it, so the address cannot be reused by another project
// while the object lives.
com::ComPtr<ProjectObject> projectObject(const ContextPtr& context, const std::shared_ptr<host::Project>& project)
{
    return cachedObject<ProjectObject>(context, project.get(), {}, project);
}

// ---- project manager ----

ProjectManagerObject::ProjectManagerObject(ContextPtr context) : m_context(std::move(context)), m_points(unknown())
{
    // The point has to be registered here under the same interface id that fire looks up; without
    // it fire finds no point and sends nothing.
    m_points.add(com::iidOf<IProjectManagerEvents>());
}

// Having no open project is not an error: the result is set to null first and simply stays null.
HRESULT ProjectManagerObject::get_CurrentProject(WYICOM::Project** project)
{
    return hostCall<_ProjectManager>(m_context, "_ProjectManager.get_CurrentProject", {}, [&] {
        requirePointer(project);
        *project = nullptr;
        if (const auto& current = m_context->app->sharedProject())
            handOut<WYICOM::Project>(projectObject(m_context, current), project);
    });
}

// Like the other operations here, it wraps runOperation in hostCall: the inner call turns vetoes
// and model errors into failures, the outer one yields the HRESULT.
HRESULT ProjectManagerObject::NewProject()
{
    return hostCall<_ProjectManager>(m_context, "_ProjectManager.NewProject", {},
                                     [&] { runOperation([&] { return m_context->app->newProject(); }); });
}

// The file name is passed on as it is, even when empty; what cannot be opened comes back as an
// exception or a false result and is translated by runOperation.
HRESULT ProjectManagerObject::OpenProject(BSTR fileName)
{
    return hostCall<_ProjectManager>(m_context, "_ProjectManager.OpenProject", {com::toQString(fileName)}, [&] {
        runOperation([&] { return m_context->app->openProject(com::toQString(fileName)); });
    });
}

// Calls saveProject without a name, whereas SaveProjectAs passes one.
HRESULT ProjectManagerObject::SaveProject()
{
    return hostCall<_ProjectManager>(m_context, "_ProjectManager.SaveProject", {},
                                     [&] { runOperation([&] { return m_context->app->saveProject(); }); });
}

HRESULT ProjectManagerObject::SaveProjectAs(BSTR fileName)
{
    return hostCall<_ProjectManager>(m_context, "_ProjectManager.SaveProjectAs", {com::toQString(fileName)}, [&] {
        // An empty name is refused before the model is called, so the caller gets E_INVALIDARG
        // instead of an outcome of the save itself.
        if (com::toQString(fileName).isEmpty())
            fail(E_INVALIDARG, QStringLiteral("A file name is needed."));
        runOperation([&] { return m_context->app->saveProject(com::toQString(fileName)); });
    });
}

// A refused close reaches the caller as E_ABORT, which lets a script tell it from a failure.
HRESULT ProjectManagerObject::CloseProject()
{
    return hostCall<_ProjectManager>(m_context, "_ProjectManager.CloseProject", {},
                                     [&] { runOperation([&] { return m_context->app->closeProject(); }); });
}

// Connection point requests go straight to m_points and return its result unchanged, without
// hostCall. Sinks connected through these points are the ones fire reaches.
HRESULT ProjectManagerObject::EnumConnectionPoints(IEnumConnectionPoints** points)
{
    return m_points.EnumConnectionPoints(points);
}

HRESULT ProjectManagerObject::FindConnectionPoint(REFIID riid, IConnectionPoint** point)
{
    return m_points.FindConnectionPoint(riid, point);
}

// Sends one event to the connected sinks. The call parameter holds the event's method and
// arguments, so this function only has to find the point, supply the project object and report
// each sink's result.
void ProjectManagerObject::fire(const char* event, host::Project& project, const SinkCall& call)
{
    // Both tests come before any object is made: without a point there is nobody to tell, and
    // without the application there is no project to ask for.
    auto* point = m_points.find(com::iidOf<IProjectManagerEvents>());
    if (!point || !m_context->app)
        return;
    // Every project event is about the open project (a closing one is still open while it is told).
    const std::shared_ptr<host::Project> shared = m_context->app->sharedProject();
    // The reference serves only to check identity, since an object needs the shared pointer and
    // that comes from the application. An event about any other project is dropped rather than
    // reported with the wrong object.
    if (shared.get() != &project)
        return;
    // Made once and held across the loop, so the sinks get the same object and the raw pointer
    // handed to them stays valid. The local shared pointer likewise keeps the project alive if a
    // sink closes it.
    const auto object = projectObject(m_context, shared);
    point->forEachSink<IProjectManagerEvents>(
        [&](IProjectManagerEvents* sink) { m_context->sinkResult(event, call(sink, object.get())); });
}

// ---- project ----

ProjectObject::ProjectObject(ContextPtr context, const void* entity, const QString& subKey,
                             std::shared_ptr<host::Project> project)
    : m_context(context), m_entry(context, {entity, subKey, std::type_index(typeid(ProjectObject))}, unknown()),
      m_project(std::move(project))
{
}

// Reads from the project held by this object, not from the application's current one, so it still
// answers after the project has been closed.
HRESULT ProjectObject::get_Name(BSTR* value)
{
    return hostCall<WYICOM::Project>(m_context, "Project.get_Name", {}, [&] {
        requirePointer(value);
        *value = com::newBstr(m_project->name());
    });
}

// For a project read by ProjectFile::load this is the absolute path set there.
HRESULT ProjectObject::get_FileName(BSTR* value)
{
    return hostCall<WYICOM::Project>(m_context, "Project.get_FileName", {}, [&] {
        requirePointer(value);
        *value = com::newBstr(m_project->fileName);
    });
}

HRESULT ProjectObject::get_CreationDate(DATE* value)
{
    // The date goes through toDate, so the caller sees local time, whatever time specification the
    // model's value has.
    return hostCall<WYICOM::Project>(m_context, "Project.get_CreationDate", {}, [&] {
        requirePointer(value);
        *value = toDate(m_project->created);
    });
}

HRESULT ProjectObject::get_ModificationDate(DATE* value)
{
    return hostCall<WYICOM::Project>(m_context, "Project.get_ModificationDate", {}, [&] {
        requirePointer(value);
        *value = toDate(m_project->modified);
    });
}

HRESULT ProjectObject::get_Settings(IDispatch** settings)
{
    return hostCall<WYICOM::Project>(m_context, "Project.get_Settings", {}, [&] {
        // The settings are a member of the project, so their address identifies the object while
        // m_project keeps that memory alive. The type in the object's key keeps it apart from a
        // project object even if both addresses were equal.
        auto object = cachedObject<SettingsObject>(m_context, &m_project->settings, {}, m_project);
        handOut<ProjectSettings2>(object, settings);
    });
}

HRESULT ProjectObject::Save()
{
    return hostCall<WYICOM::Project>(m_context, "Project.Save", {}, [&] {
        // The application's saveProject takes no project and works on the open one. Without this
        // test, an object kept from a closed project would save whichever project is open now.
        if (m_context->app->currentProject() != m_project.get())
            fail(E_UNEXPECTED, QStringLiteral("The project is no longer open."));
        runOperation([&] { return m_context->app->saveProject(); });
    });
}

HRESULT ProjectObject::get_IsModified(VARIANT_BOOL* value)
{
    // VARIANT_TRUE is -1, not 1, so the bool is mapped explicitly instead of being assigned.
    return hostCall<WYICOM::Project>(m_context, "Project.get_IsModified", {}, [&] {
        requirePointer(value);
        *value = m_project->isModified() ? VARIANT_TRUE : VARIANT_FALSE;
    });
}

// ---- settings ----

SettingsObject::SettingsObject(ContextPtr context, const void* entity, const QString& subKey,
                               std::shared_ptr<host::Project> project)
    : m_context(context), m_entry(context, {entity, subKey, std::type_index(typeid(SettingsObject))}, unknown()),
      m_project(std::move(project))
{
}

namespace {
// The single way in which the settings and address texts are written. The field reference must
// point into the given project, because that project is the one marked by touch.
void setChecked(host::Project& project, QString& field, const QString& value)
{
    // Tested before the field is changed, so a refused text leaves the old value in place.
    // ProjectFile::toXml applies the same test to the whole tree; letting such a text in would
    // make the later save fail far from its cause.
    if (!TreeNode::isXmlText(value))
        fail(E_INVALIDARG, QStringLiteral("The text holds a character a project file cannot hold."));
    // Writing the value already present does nothing, so a caller that puts back what it has read
    // does not touch the project.
    if (field != value) {
        field = value;
        project.touch();
    }
}
} // namespace

// The pointer to member selects the text, so one body serves each property the macro below
// defines. The member text names the call for hostCall.
HRESULT SettingsObject::getText(const char* member, QString ProjectSettingsData::*field, BSTR* value)
{
    return hostCall<ProjectSettings>(m_context, member, {}, [&] {
        requirePointer(value);
        *value = com::newBstr(m_project->settings.*field);
    });
}

// The new text is converted twice, once for hostCall's argument list and once for the field; the
// checks and the touch are left to setChecked. It does not ask whether the project is still open.
HRESULT SettingsObject::putText(const char* member, QString ProjectSettingsData::*field, BSTR value)
{
    return hostCall<ProjectSettings>(m_context, member, {com::toQString(value)},
                                     [&] { setChecked(*m_project, m_project->settings.*field, com::toQString(value)); });
}

// The counterpart of getText for the address, which lies one level deeper in the settings and
// therefore needs its own pointer-to-member type.
HRESULT SettingsObject::getAddress(const char* member, QString ProjectAddress::*field, BSTR* value)
{
    return hostCall<ProjectSettingsAddress>(m_context, member, {}, [&] {
        requirePointer(value);
        *value = com::newBstr(m_project->settings.address.*field);
    });
}

// Shares setChecked with putText, so address texts obey the same character rule and touch the
// project only on a real change.
HRESULT SettingsObject::putAddress(const char* member, QString ProjectAddress::*field, BSTR value)
{
    return hostCall<ProjectSettingsAddress>(
        m_context, member, {com::toQString(value)},
        [&] { setChecked(*m_project, m_project->settings.address.*field, com::toQString(value)); });
}

// Example: the arguments ProjectSettings, ProjectName, projectName give get_ProjectName, which
// calls getText with "ProjectSettings.get_ProjectName" and the address of
// ProjectSettingsData::projectName. The field must be a QString of that struct, or the expansion
// does not compile.
#define HOST_SETTINGS_PROPERTY(Interface, Name, field)                                                             \
    HRESULT SettingsObject::get_##Name(BSTR* value)                                                               \
    {                                                                                                              \
        return getText(#Interface ".get_" #Name, &ProjectSettingsData::field, value);                              \
    }                                                                                                              \
    HRESULT SettingsObject::put_##Name(BSTR value)                                                                \
    {                                                                                                              \
        return putText(#Interface ".put_" #Name, &ProjectSettingsData::field, value);                              \
    }
// The first argument only enters the member text; the functions all belong to SettingsObject,
// whichever interface is named.
HOST_SETTINGS_PROPERTY(ProjectSettings, ProjectName, projectName)
HOST_SETTINGS_PROPERTY(ProjectSettings, ProjectNumber, projectNumber)
HOST_SETTINGS_PROPERTY(ProjectSettings, PersonInCharge, personInCharge)
HOST_SETTINGS_PROPERTY(ProjectSettings, ExternalRefNumber, externalRefNumber)
HOST_SETTINGS_PROPERTY(ProjectSettings, ExternalRefText, externalRefText)
HOST_SETTINGS_PROPERTY(ProjectSettings, Description, description)
HOST_SETTINGS_PROPERTY(ProjectSettingsCustomer, CustomerNumber, customerNumber)
#undef HOST_SETTINGS_PROPERTY

#define HOST_ADDRESS_PROPERTY(Name, field)                                                                         \
    HRESULT SettingsObject::get_##Name(BSTR* value)                                                               \
    {                                                                                                              \
        return getAddress("ProjectSettingsAddress.get_" #Name, &ProjectAddress::field, value);                     \
    }                                                                                                              \
    HRESULT SettingsObject::put_##Name(BSTR value)                                                                \
    {                                                                                                              \
        return putAddress("ProjectSettingsAddress.put_" #Name, &ProjectAddress::field, value);                     \
    }
HOST_ADDRESS_PROPERTY(Salutation, salutation)
HOST_ADDRESS_PROPERTY(FirstName, firstName)
HOST_ADDRESS_PROPERTY(LastName, lastName)
HOST_ADDRESS_PROPERTY(Organization, organization)
HOST_ADDRESS_PROPERTY(Department, department)
HOST_ADDRESS_PROPERTY(JobFunction, jobFunction)
HOST_ADDRESS_PROPERTY(Street, street)
HOST_ADDRESS_PROPERTY(City, city)
HOST_ADDRESS_PROPERTY(State, state)
HOST_ADDRESS_PROPERTY(PostCode, postCode)
HOST_ADDRESS_PROPERTY(POBox, poBox)
HOST_ADDRESS_PROPERTY(PostCode2, postCode2)
HOST_ADDRESS_PROPERTY(POBox2, poBox2)
HOST_ADDRESS_PROPERTY(Country, country)
HOST_ADDRESS_PROPERTY(Language, language)
HOST_ADDRESS_PROPERTY(Phone, phone)
HOST_ADDRESS_PROPERTY(Mobile, mobile)
HOST_ADDRESS_PROPERTY(Fax, fax)
HOST_ADDRESS_PROPERTY(EMail, email)
#undef HOST_ADDRESS_PROPERTY

HRESULT SettingsObject::GetPluginData(BSTR appKey, IDispatch** root)
{
    return hostCall<ProjectSettings2>(m_context, "ProjectSettings2.GetPluginData", {com::toQString(appKey)}, [&] {
        // The result is nulled before the key is examined, so a refused call leaves the caller
        // with null rather than a stray pointer.
        requirePointer(root);
        *root = nullptr;
        const QString key = com::toQString(appKey);
        // Tested before pluginData is called, so the project is not asked for data under an empty
        // key.
        if (key.isEmpty())
            fail(E_INVALIDARG, QStringLiteral("Plug-in data needs an application key."));
        const auto node = m_project->pluginData(key, true);
        handOut<DomNode>(domNode(m_context, node), root);
    });
}

} // namespace host::com_objects
